/*
 * Builds each Jet error as a DbError with its fixed number and English text, putting the caller's
 * path or name into the text where the message names one. No function keeps state, so each call
 * makes a fresh value. JetFormat takes its text from DatabaseFile::kJetFormatText, so the error
 * list and DatabaseFile's own detail say the same thing.
 */
#include "db/JetError.h"

#include "db/DatabaseFile.h"

namespace velmora::JetError {

// The path goes into the text as given, between single quotes, with nothing escaped.
DbError FileNotFound(const std::string& windowsPath) {
  return {3024, "Could not find file '" + windowsPath + "'."};
}

DbError InvalidPath(const std::string& windowsPath) {
  return {3044, "'" + windowsPath +
                    "' is not a valid path. Make sure that the path name is spelled correctly "
                    "and that you are connected to the server on which the file resides."};
}

DbError UnrecognizedFormat(const std::string& windowsPath) {
  // Shares 3343 with JetFormat; a caller can tell the two apart only by the text.
  return {3343, "Unrecognized database format '" + windowsPath + "'."};
}

DbError JetFormat(const std::string& windowsPath) {
  // Ends with the quoted path and no closing period, unlike the other path messages.
  return {3343, std::string(DatabaseFile::kJetFormatText) + ": '" + windowsPath + "'"};
}

DbError CannotOpen(const std::string& windowsPath) {
  return {3051, "The Microsoft Jet database engine cannot open the file '" + windowsPath +
                    "'. It is already opened exclusively by another user, or you need "
                    "permission to view its data."};
}

// The answer for a file another connection holds, as opposed to CannotOpen's permission or
// exclusive-open case.
DbError InUse(const std::string& windowsPath) {
  return {3045, "Could not use '" + windowsPath + "'; file already in use."};
}

// Takes no path, so the message never names the workgroup file.
DbError WorkgroupMissing() {
  return {3028,
          "Cannot start your application. The workgroup information file is missing or opened "
          "exclusively by another user."};
}

DbError BadLogin() {
  return {3029, "Not a valid account name or password."};
}

DbError NoSuchTable(const std::string& name) {
  return {3078, "The Microsoft Jet database engine cannot find the input table or query '" + name +
                    "'. Make sure it exists and that its name is spelled correctly."};
}

// The text always says one parameter was expected, whatever the statement lacked.
DbError TooFewParameters() {
  return {3061, "Too few parameters. Expected 1."};
}

DbError NotUpdatable() {
  return {3073, "Operation must use an updateable query."};
}

DbError Locked() {
  return {3218, "Could not update; currently locked."};
}

DbError DuplicateValues() {
  return {3022,
          "The changes you requested to the table were not successful because they would create "
          "duplicate values in the index, primary key, or relationship."};
}

// The database name in the text is always empty quotes; no path is passed in.
DbError Damaged() {
  return {3049,
          "Cannot open database ''. It may not be a database that your application recognizes, "
          "or the file may be corrupt."};
}

DbError TextAfterStatement() {
  return {3142, "Characters found after end of SQL statement."};
}

// The text lists the statement kinds even though it is used for an empty statement.
DbError InvalidStatement() {
  return {3129,
          "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or "
          "'UPDATE'."};
}

DbError NoProvider() {
  return {3706, "Provider cannot be found. It may not be properly installed."};
}

DbError ItemNotFound() {
  return {3265,
          "Item cannot be found in the collection corresponding to the requested name or "
          "ordinal."};
}

DbError NotOpen() {
  return {3704, "Operation is not allowed when the object is closed."};
}

DbError NoCurrentRecord() {
  return {3021,
          "Either BOF or EOF is True, or the current record has been deleted. Requested "
          "operation requires a current record."};
}

DbError CannotCreate() {
  return {429, "ActiveX component can't create object"};
}

// Every reason gets the same number; only `detail` tells the reasons apart, and it is passed on
// unchanged.
DbError Refused(const std::string& detail) {
  return {-2147217900, detail};
}

}  // namespace velmora::JetError
