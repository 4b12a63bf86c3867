#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/Bytes.h"

struct sqlite3;

namespace velmora::server {

// Safe to use from several threads. What the server keeps in its data folder: an SQLite index of
// every submission with the files beside it, and the customers' default data paths. A submission's
// file is stored first (durably, under a name of its own), then the index row that names it, so a
// crash in between leaves at most a file without a row; opening the store removes such files, rows
// whose file is gone and unfinished temporary files.
class Submissions {
 public:
  // Thrown by Store when the submission would take the store past its size limit.
  struct Full : std::runtime_error {
    Full() : std::runtime_error("the store is full") {}
  };
  // Told what opening the store removed, one line each.
  using Log = std::function<void(const std::string& line)>;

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
  // `maxStoreBytes` limits the reports and files kept, together.
  explicit Submissions(std::string dataFolder, uint64_t maxStoreBytes = kDefaultMaxStoreBytes,
                       const Log& log = {});
  static constexpr uint64_t kDefaultMaxStoreBytes = 16ull << 30;
  ~Submissions();
  Submissions(const Submissions&) = delete;
  Submissions& operator=(const Submissions&) = delete;

  // Stores the submission and returns its number; throws Full when there is no room.
  int64_t Store(const Submission& submission);
  // The path of a submission's file; empty for an unknown number.
  std::string StoredFile(int64_t number) const;
  // True when a report of this computer carried that signature.
  bool KnownReportSignature(const std::string& computer, const std::string& signature) const;
  int64_t Count() const;

  void SetDefaultPath(const std::string& customer, const std::string& path);
  std::optional<std::string> DefaultPath(const std::string& customer) const;

  // A name made safe for the data folder: letters, digits, ".", "-" and "_" only.
  static std::string SafeName(const std::string& name);

 private:
  void Execute(const std::string& sql) const;
  void Migrate();
  void Recover(const Log& log);

  std::string folder_;
  uint64_t maxStoreBytes_;
  mutable std::mutex mutex_;  // the index and the size, for the server's threads
  uint64_t storedBytes_ = 0;
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::server
