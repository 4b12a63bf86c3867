#pragma once

#include <string>

#include "platform/files/HostFileSystem.h"

namespace velmora {

// Karomat's databases as the product leaves them in its db folder: KRDAT.MDB with its tables
// and the links into PRIVATE.MDB and STOCKS.MDB, those two, and the workgroup file KRSEC.MDW
// with one login. KRDAT.MDB is padded to a little over 200 KiB, as a database with a few
// articles would be. Failures throw std::runtime_error naming the database.
class KaromatDatabaseSet {
 public:
  // `folder`: the host path of the db folder, which must exist.
  KaromatDatabaseSet(HostFileSystem& files, std::string folder)
      : files_(files), folder_(std::move(folder)) {}

  // The databases anew; the product base changed `baseAgeDays` before `now` (a date serial).
  void Build(double now, double baseAgeDays, const std::string& user,
             const std::string& password) const;
  // A row in Computers for a computer's ID.
  void AddComputer(const std::string& computerId, const std::string& kdnr) const;
  // Runs SQL on one of the databases (by name in the db folder).
  void Sql(const std::string& database, const std::string& sql) const;

 private:
  std::string Path(const std::string& database) const;
  void Create(const std::string& database, const std::string& sql) const;

  HostFileSystem& files_;
  std::string folder_;
};

}  // namespace velmora
