#pragma once

#include <string>

#include "db/DbError.h"

namespace velmora {

// The errors the Jet engine reports, with its numbers and English texts, for the conditions
// the SQLite provider meets. Paths in the texts are the Windows paths the caller gave.
namespace JetError {

DbError FileNotFound(const std::string& windowsPath);        // 3024
DbError InvalidPath(const std::string& windowsPath);         // 3044
DbError UnrecognizedFormat(const std::string& windowsPath);  // 3343
DbError JetFormat(const std::string& windowsPath);           // 3343, the Jet-format answer
DbError CannotOpen(const std::string& windowsPath);          // 3051
DbError InUse(const std::string& windowsPath);               // 3045, held by another connection
DbError WorkgroupMissing();                                  // 3028
DbError BadLogin();                                          // 3029
DbError NoSuchTable(const std::string& name);                // 3078
DbError TooFewParameters();                                  // 3061
DbError NotUpdatable();                                      // 3073
DbError Locked();                                            // 3218
DbError DuplicateValues();                                   // 3022
DbError Damaged();                                           // 3049
DbError TextAfterStatement();                                // 3142
DbError InvalidStatement();                                  // 3129, an empty statement
DbError NoProvider();                                        // 3706
DbError ItemNotFound();     // 3265, a name missing from a collection
DbError NotOpen();          // 3704, the object is closed
DbError NoCurrentRecord();  // 3021
DbError CannotCreate();     // 429
// A statement the engine refused for a reason of its own, with the engine's text.
DbError Refused(const std::string& detail);  // -2147217900

}  // namespace JetError

}  // namespace velmora
