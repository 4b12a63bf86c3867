#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Bytes.h"

struct sqlite3;

namespace velmora::server {

// What the server keeps in its data folder: an SQLite index of every submission with the
// files beside it, and the customers' default data paths.
class Submissions {
 public:
  struct Submission {
    std::string computer;
    std::string customerKaromat;
    std::string customerSortiva;
    std::string signature;
    std::string kind;  // "report" or "file"
    std::string reportText;
    std::string fileName;  // as sent, tags removed
    Bytes fileData;
  };

  // Opens or creates the index in `dataFolder`; throws std::runtime_error when it cannot.
  explicit Submissions(std::string dataFolder);
  ~Submissions();
  Submissions(const Submissions&) = delete;
  Submissions& operator=(const Submissions&) = delete;

  // Stores the submission and returns its number.
  int64_t Store(const Submission& submission);
  // True when a report of this computer carried that signature.
  bool KnownReportSignature(const std::string& computer, const std::string& signature) const;
  int64_t Count() const;

  void SetDefaultPath(const std::string& customer, const std::string& path);
  std::optional<std::string> DefaultPath(const std::string& customer) const;

  // A name made safe for the data folder: letters, digits, ".", "-" and "_" only.
  static std::string SafeName(const std::string& name);

 private:
  void Execute(const std::string& sql) const;

  std::string folder_;
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::server
