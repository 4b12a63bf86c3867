#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <string_view>

struct sqlite3;

namespace velmora::server {

// Safe to use from several threads. What the server keeps in its data folder: an SQLite index of
// every submission with the files beside it, and the customers' default data paths. A submission's
// file is stored first (durably, under a name of its own), then the index row that names it, so a
// crash in between leaves at most a file without a row; opening the store removes such files, rows
// whose file is gone and unfinished temporary files. A bitmap gets a PNG preview beside it.
class Submissions {
 public:
  // Thrown by Store when the submission would take the store past its size limit.
  struct Full : std::runtime_error {
    Full() : std::runtime_error("the store is full") {}
  };
  // Told what opening the store removed, one line each.
  using Log = std::function<void(const std::string& line)>;

  // Hands the stored file's bytes to `write`, piece by piece.
  using Writer = std::function<void(std::string_view piece)>;
  struct Submission {
    std::string computer;
    std::string customerKaromat;
    std::string customerSortiva;
    std::string signature;
    std::string kind;      // "report" or "file"
    std::string fileName;  // as sent, tags removed
    // The report text or the file, written through the writer it is given; at most
    // `maxContentBytes`, which the store holds back while it is written.
    std::function<void(const Writer& write)> content;
    uint64_t maxContentBytes = 0;
  };

  // Opens or creates the index in `dataFolder`; throws std::runtime_error when it cannot.
  // `maxStoreBytes` limits the reports and files kept, together.
  explicit Submissions(std::string dataFolder, uint64_t maxStoreBytes = kDefaultMaxStoreBytes,
                       const Log& log = {});
  static constexpr uint64_t kDefaultMaxStoreBytes = 16ull << 30;
  ~Submissions();
  Submissions(const Submissions&) = delete;
  Submissions& operator=(const Submissions&) = delete;

  // Stores the submission and returns its number; throws Full when there is no room. Every
  // byte kept counts against the limit, the index's texts included.
  int64_t Store(const Submission& submission);
  uint64_t StoredBytes() const;
  // The path of a submission's file; empty for an unknown number.
  std::string StoredFile(int64_t number) const;
  // True when a report of this computer carried that signature.
  bool KnownReportSignature(const std::string& computer, const std::string& signature) const;
  int64_t Count() const;

  void SetDefaultPath(const std::string& customer, const std::string& path);
  std::optional<std::string> DefaultPath(const std::string& customer) const;

  // A name made safe for the data folder: letters, digits, ".", "-" and "_" only.
  static std::string SafeName(const std::string& name);
  // The file beside a stored bitmap that holds its PNG preview.
  static std::string PreviewName(const std::string& storedFile);

 private:
  // What became of a bitmap's preview: nothing for other files, else "png" (with its size),
  // "broken", "too large" or "no room".
  struct Preview {
    std::string state;
    uint64_t size = 0;
  };
  // A row waiting for the writer thread, with the number it gets.
  struct Pending {
    const Submission* submission;
    std::string name;
    uint64_t size;  // of the stored file
    Preview preview;
    std::promise<int64_t> done;
  };

  void Execute(const std::string& sql) const;
  void Migrate();
  void Recover(const Log& log);
  void WriteRows();
  void Unreserve(uint64_t bytes);
  int64_t InsertRow(const Pending& pending);
  Preview MakePreview(const std::string& storedFile);

  std::string folder_;
  uint64_t maxStoreBytes_;
  mutable std::mutex mutex_;  // the index and the size, for the server's threads
  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::thread writer_;
  uint64_t storedBytes_ = 0;
  sqlite3* db_ = nullptr;
};

}  // namespace velmora::server
