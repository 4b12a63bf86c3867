#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"

namespace velmora {

// "VelmoraMachine db": the products' databases for support and fixtures. CONNECTION is a
// connection string in ODBC or OLE DB form; files are Windows paths of the machine.
//   db query CONNECTION SQL        the records, field names first, TAB between fields
//   db exec CONNECTION SQL         runs a statement and tells the records it changed
//   db tables CONNECTION           the tables, linked ones with their source
//   db links CONNECTION            only the linked tables and their sources
//   db create FILE                 a new, empty database (never over an existing file)
//   db adduser WORKGROUP USER      adds or changes an account of a workgroup file (made when
//                                  missing); the password is read from standard input
// Exit code 0 on success, 1 on failure (with the error on `err`).
class DbCommand {
 public:
  explicit DbCommand(const PathMap& paths) : paths_(paths) {}
  int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
          std::ostream& err) const;

 private:
  int Query(const std::string& text, const std::string& sql, std::ostream& out,
            std::ostream& err) const;
  int Exec(const std::string& text, const std::string& sql, std::ostream& out,
           std::ostream& err) const;
  int Tables(const std::string& text, bool linksOnly, std::ostream& out, std::ostream& err) const;
  int Create(const std::string& file, std::ostream& out, std::ostream& err) const;
  int AddUser(const std::string& file, const std::string& user, std::istream& in, std::ostream& out,
              std::ostream& err) const;

  const PathMap& paths_;
};

}  // namespace velmora
