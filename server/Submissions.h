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
#include <vector>

#include <string_view>

#include "Index.h"
#include "NoRoom.h"
#include "StoreLock.h"

namespace velmora::server {

// Safe to use from several threads. What the server keeps in its data folder: an SQLite index of
// every submission with the files beside it, and the customers' default data paths. A submission's
// file is stored first (durably, under a name of its own), then the index row that names it, so a
// crash in between leaves at most a file without a row. A bitmap gets a PNG preview beside it.
// Several instances (server processes) may share the store, each under a name of its own: the
// numbers and the store's size are counted in the index, each instance writes unfinished files
// into a folder of its own (".unfinished/NAME"), and a start removes only what that instance
// left unfinished and files a day old without a row. A store of a sole instance is also rid of
// rows whose file is gone and of all files without a row.
class Submissions {
 public:
  // Thrown by Store when the submission would take the store past its size limit.
  struct Full : NoRoom {
    Full() : NoRoom("the store is full") {}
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
    // Asked once the content is stored: what becomes of a preview ("waiting" for the preview
    // queue, "refused"); nothing or empty for a file without one.
    std::function<std::string()> previewState;
  };

  // Opens or creates the index (with the files in its data folder; on a database server only
  // for a named instance); throws std::runtime_error when it cannot, StoreLock::Refused when
  // another process owns the store (or this instance's name).
  // `maxStoreBytes` limits the reports and files kept, together. `instance` names this one
  // among several on the store (letters, digits, "-", "_"); empty for the sole one.
  explicit Submissions(const Index::Where& where, uint64_t maxStoreBytes = kDefaultMaxStoreBytes,
                       const Log& log = {}, const std::string& instance = {});
  static constexpr uint64_t kDefaultMaxStoreBytes = 16ull << 30;
  ~Submissions();
  Submissions(const Submissions&) = delete;
  // Brings the index of an older sole store up to today's tables and counters, removing
  // nothing: for `migrate`, which owns the store meanwhile.
  static void Upgrade(const std::string& dataFolder);
  Submissions& operator=(const Submissions&) = delete;

  // Stores the submission and returns its number; throws Full when there is no room. Every
  // byte kept counts against the limit, the index's texts included.
  int64_t Store(const Submission& submission);
  // What the rows of every instance keep and what this one holds back while it writes.
  uint64_t StoredBytes() const;
  // Runs inside the transaction once a row has its number; what it throws refuses the rows of
  // that transaction (a failure at the worst moment, for tests).
  void OnNumbered(std::function<void(int64_t number)> check);
  // The tables of the store in an index of that dialect.
  static const char* Schema(Index::Dialect dialect);
  // A name that may name an instance.
  static bool ValidInstance(const std::string& name);
  // The path of a submission's file; empty for an unknown number.
  std::string StoredFile(int64_t number) const;
  // True when a report of this computer carried that signature.
  bool KnownReportSignature(const std::string& computer, const std::string& signature) const;
  int64_t Count() const;

  // Throws Full when the path does not fit into the store.
  void SetDefaultPath(const std::string& customer, const std::string& path);
  std::optional<std::string> DefaultPath(const std::string& customer) const;

  // A name made safe for the data folder: letters, digits, ".", "-" and "_" only.
  static std::string SafeName(const std::string& name);
  // This instance's folder of unfinished files, which its start clears.
  const std::string& UnfinishedFolder() const { return unfinished_; }
  // The previews that wait and that this store may make: all of a sole store, those of this
  // instance or of none among several. Oldest first.
  std::vector<int64_t> WaitingPreviews();
  // Takes a waiting preview for this instance; the stored bitmap's path, nothing when another
  // instance took it or it waits no more.
  std::optional<std::string> ClaimPreview(int64_t number);
  // What became of a preview ("png" with its file beside the bitmap, "broken", "too large",
  // "failed"). A PNG counts against the store's limit; without room it goes ("no room").
  void FinishPreview(int64_t number, const std::string& state);
  // The file beside a stored bitmap that holds its PNG preview.
  static std::string PreviewName(const std::string& storedFile);

 private:
  // A row waiting for the writer thread, with the number it gets.
  struct Pending {
    const Submission* submission;
    std::string name;
    uint64_t size;        // of the stored file
    std::string preview;  // its state, empty for no preview
    uint64_t bytes;       // all the row keeps
    std::promise<int64_t> done;
  };

  struct Upgrading {};
  Submissions(const Index::Where& where, Upgrading);
  void Migrate();
  void Recover(const Log& log);
  void Count(bool keep);
  void WriteRows();
  void Reserve(uint64_t bytes);
  void Unreserve(uint64_t bytes);
  uint64_t SharedBytes() const;
  std::optional<int64_t> InsertRow(const Pending& pending);
  void AddPreviewOwner();
  bool TakeRoom(int64_t bytes);

  std::string folder_;
  std::string unfinished_;
  std::string owner_;  // this instance's name in the index ("sole" alone)
  std::unique_ptr<StoreLock> lock_;
  bool shared_;
  uint64_t maxStoreBytes_;
  mutable std::mutex mutex_;  // the index and what is held back, for the server's threads
  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::thread writer_;
  uint64_t reserved_ = 0;
  std::function<void(int64_t)> onNumbered_;
  std::unique_ptr<Index> index_;
};

}  // namespace velmora::server
