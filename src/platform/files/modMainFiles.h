#pragma once

#include <string>

#include "platform/files/PathMap.h"

namespace velmora::modMain {

// The language and code page of a file's version resource as 8 hexadecimal digits
// ("040704E4" for German, code page 1252), or "No Version Info." / "VerQueryValue failed.".
std::string FileLanguage(const PathMap& paths, const std::string& PathName);

// With flags 1 "FileVer " and the normalised version ("FileVer 0005.0001.2600.0000"), else the
// normalised version alone; empty without version information.
std::string FileVersion(const PathMap& paths, const std::string& PathName, int flags);

// Everything before the last "\"; the whole text when there is none.
std::string OnlyPath(const std::string& PathName);

}  // namespace velmora::modMain
