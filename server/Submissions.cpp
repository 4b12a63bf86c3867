#include "Submissions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "Index.h"
#include "PublishedFile.h"
#include "StoreIdentity.h"
#include "platform/linux/HostFiles.h"

namespace velmora::server {
namespace {

using Statement = Index::Statement;

// A file name's start that no other submission has: the moment and 64 random bits.
std::string UniqueStem() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[48];
  const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(text + length, sizeof text - length, "-%016llx",
                static_cast<unsigned long long>(generator()));
  return text;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Stores from before several instances number with AUTOINCREMENT; their tables stay.
constexpr const char* kSqliteSchema =
    "CREATE TABLE IF NOT EXISTS submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "received TEXT, computer TEXT, kdnrkr TEXT, kdnrsv TEXT, kind TEXT, signature TEXT, "
    "report_size INTEGER, file_name TEXT, file_size INTEGER);"
    "CREATE TABLE IF NOT EXISTS svdata (customer TEXT PRIMARY KEY, path TEXT);"
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, n INTEGER NOT NULL);";
constexpr const char* kPostgresSchema =
    "CREATE TABLE IF NOT EXISTS submissions (id BIGINT PRIMARY KEY, received TEXT, "
    "computer TEXT, kdnrkr TEXT, kdnrsv TEXT, kind TEXT, signature TEXT, report_size BIGINT, "
    "file_name TEXT, file_size BIGINT, stored_file TEXT, preview TEXT, preview_size BIGINT, "
    "preview_owner TEXT);"
    "CREATE TABLE IF NOT EXISTS svdata (customer TEXT PRIMARY KEY, path TEXT);"
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, n BIGINT NOT NULL);";

// The bytes of a text column in UTF-8.
std::string TextBytes(Index::Dialect dialect, const char* column) {
  const std::string text = std::string("COALESCE(") + column + ", '')";
  return dialect == Index::Dialect::SQLite ? "LENGTH(CAST(" + text + " AS BLOB))"
                                           : "octet_length(" + text + ")";
}

// What a customer's data path keeps.
std::string PathBytes(Index::Dialect dialect) {
  return TextBytes(dialect, "customer") + " + " + TextBytes(dialect, "path");
}

// What a row keeps: its file, its preview and its texts.
std::string RowBytes(Index::Dialect dialect) {
  return "COALESCE(report_size, 0) + COALESCE(file_size, 0) + COALESCE(preview_size, 0) + " +
         TextBytes(dialect, "computer") + " + " + TextBytes(dialect, "kdnrkr") + " + " +
         TextBytes(dialect, "kdnrsv") + " + " + TextBytes(dialect, "signature") + " + " +
         TextBytes(dialect, "file_name");
}

// A file without a row is this old before an instance among others removes it: by then no other
// instance can still be writing its row.
constexpr auto kOrphanAge = std::chrono::hours(24);

}  // namespace

Submissions::Submissions(const Index::Where& where, uint64_t maxStoreBytes, const Log& log,
                         const std::string& instance)
    : folder_(where.dataFolder),
      unfinished_(folder_ + "/.unfinished/" + (instance.empty() ? "sole" : instance)),
      owner_(instance.empty() ? "sole" : instance),
      shared_(!instance.empty()),
      maxStoreBytes_(maxStoreBytes) {
  if (!where.database.empty() && !shared_) {
    throw std::runtime_error("a store on a database server is shared: name the instance");
  }
  // Nobody else may write or clear this store's files while it is opened and cleared.
  lock_ = std::make_unique<StoreLock>(folder_, instance, "VelmoraServer");
  std::filesystem::create_directories(unfinished_);
  index_ = Index::Open(where, Schema(Index::Dialect::SQLite), Schema(Index::Dialect::PostgreSQL));
  int64_t identity = 0;
  index_->Begin();
  try {
    if (index_->Kind() == Index::Dialect::SQLite) Migrate();
    AddPreviewOwner();
    identity = StoreIdentity::Check(*index_, folder_);
    Recover(log);
    Count(shared_);
    index_->Commit();
  } catch (...) {
    index_->Rollback();
    throw;
  }
  StoreIdentity::Keep(folder_, identity);
  writer_ = std::thread([this] { WriteRows(); });
}

Submissions::Submissions(const Index::Where& where, Upgrading)
    : folder_(where.dataFolder), shared_(false), maxStoreBytes_(kDefaultMaxStoreBytes) {
  index_ = Index::Open(where, Schema(Index::Dialect::SQLite), Schema(Index::Dialect::PostgreSQL));
  int64_t identity = 0;
  index_->Begin();
  try {
    Migrate();
    AddPreviewOwner();
    identity = StoreIdentity::Check(*index_, folder_);
    Count(false);
    index_->Commit();
  } catch (...) {
    index_->Rollback();
    throw;
  }
  StoreIdentity::Keep(folder_, identity);
}

void Submissions::Upgrade(const std::string& dataFolder) {
  Submissions upgraded(Index::Where(dataFolder), Upgrading{});
}

// The counters every instance on the index shares: the last submission's number (numbers go
// on from the highest ever given) and the bytes the rows keep. Without other instances the
// bytes are counted anew, as the start may have removed rows.
void Submissions::Count(bool keep) {
  const bool sqlite = index_->Kind() == Index::Dialect::SQLite;
  index_->Execute(std::string("INSERT INTO counters SELECT 'submissions', ") +
                  (sqlite ? "MAX(COALESCE((SELECT MAX(id) FROM submissions), 0), "
                            "COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                            "'submissions'), 0))"
                          : "COALESCE((SELECT MAX(id) FROM submissions), 0)") +
                  " WHERE true ON CONFLICT (name) DO NOTHING");
  index_->Execute("INSERT INTO counters SELECT 'stored_bytes', (SELECT COALESCE(SUM(" +
                  RowBytes(index_->Kind()) + "), 0) FROM submissions) + (SELECT COALESCE(SUM(" +
                  PathBytes(index_->Kind()) + "), 0) FROM svdata) WHERE true ON CONFLICT " +
                  "(name) DO " + (keep ? "NOTHING" : "UPDATE SET n = excluded.n"));
}

// Stores made before files had names of their own named them after the row; stores made
// before bitmaps had previews have none.
void Submissions::Migrate() {
  std::set<std::string> columns;
  {
    Statement table(*index_, "PRAGMA table_info(submissions)");
    while (table.Step()) columns.insert(table.Text(1));
  }
  if (!columns.contains("preview")) {
    index_->Execute("ALTER TABLE submissions ADD COLUMN preview TEXT");
    index_->Execute("ALTER TABLE submissions ADD COLUMN preview_size INTEGER");
  }
  if (columns.contains("stored_file")) return;
  index_->Execute("ALTER TABLE submissions ADD COLUMN stored_file TEXT");
  std::vector<std::pair<int64_t, std::string>> rows;
  {
    Statement old(*index_, "SELECT id, kind, file_name FROM submissions");
    while (old.Step()) {
      const std::string name = old.Text(1) == "report" ? "report.txt" : SafeName(old.Text(2));
      rows.emplace_back(old.Number(0), std::to_string(old.Number(0)) + "-" + name);
    }
  }
  for (const auto& [id, name] : rows) {
    Statement update(*index_, "UPDATE submissions SET stored_file = ?1 WHERE id = ?2");
    update.Bind(1, name).Bind(2, id);
    update.Step();
  }
}

// Stores from before previews were made by a queue have no owners of waiting previews.
void Submissions::AddPreviewOwner() {
  if (index_->Kind() == Index::Dialect::PostgreSQL) {
    index_->Execute("ALTER TABLE submissions ADD COLUMN IF NOT EXISTS preview_owner TEXT");
    return;
  }
  Statement columns(*index_,
                    "SELECT COUNT(*) FROM pragma_table_info('submissions') WHERE name = "
                    "'preview_owner'");
  if (columns.Step() && columns.Number(0) == 0) {
    index_->Execute("ALTER TABLE submissions ADD COLUMN preview_owner TEXT");
  }
}

// What an earlier run of this instance left unfinished goes. Alone on the store, rows whose
// file is gone and files without a row go too. Among other instances, rows are never removed
// and a file without a row only when it is a day old: another instance may be between its
// file and its row.
void Submissions::Recover(const Log& log) {
  const auto tell = [&log](const std::string& line) {
    if (log) log(line);
  };
  std::error_code error;
  // A link there would make the clear-up below empty another folder.
  if (std::filesystem::is_symlink(unfinished_, error)) {
    throw std::runtime_error(unfinished_ + " is a symbolic link, not a folder of the store");
  }
  for (const auto& entry : std::filesystem::directory_iterator(unfinished_, error)) {
    std::filesystem::remove(entry.path(), error);
    tell("removed the unfinished file " + entry.path().filename().string());
  }
  std::set<std::string> named;
  std::vector<int64_t> orphans;
  {
    Statement rows(*index_, "SELECT id, stored_file, preview FROM submissions");
    while (rows.Step()) {
      const std::string file = rows.Text(1);
      if (!shared_ &&
          (file.empty() || !std::filesystem::is_regular_file(folder_ + "/" + file, error))) {
        orphans.push_back(rows.Number(0));
      } else {
        named.insert(file);
        if (rows.Text(2) == "png") named.insert(PreviewName(file));
      }
    }
  }
  for (const int64_t id : orphans) {
    Statement remove(*index_, "DELETE FROM submissions WHERE id = ?1");
    remove.Bind(1, id);
    remove.Step();
    tell("removed submission " + std::to_string(id) + ": its file is missing");
  }
  const auto oldest = std::filesystem::file_time_type::clock::now() - kOrphanAge;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    // Stored files never start with a dot; the store's own files do.
    if (name.starts_with("submissions.db") || name.starts_with(".") || named.contains(name) ||
        !entry.is_regular_file()) {
      continue;
    }
    if (shared_ && entry.last_write_time(error) > oldest) {
      // Another instance may still give it a row; until then it takes room all the same.
      reserved_ += entry.file_size(error);
      continue;
    }
    std::filesystem::remove(entry.path(), error);
    tell((name.find(".velmora-") != std::string::npos ? "removed the unfinished file "
                                                      : "removed the file without a row ") +
         name);
  }
}

Submissions::~Submissions() {
  {
    const std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_one();
  if (writer_.joinable()) writer_.join();
}

const char* Submissions::Schema(Index::Dialect dialect) {
  return dialect == Index::Dialect::SQLite ? kSqliteSchema : kPostgresSchema;
}

bool Submissions::ValidInstance(const std::string& name) {
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

std::string Submissions::SafeName(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const bool plain =
        std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  while (!safe.empty() && safe[0] == '.') safe[0] = '_';
  return safe.empty() ? "unnamed" : safe.substr(0, 100);
}

int64_t Submissions::Store(const Submission& submission) {
  const uint64_t texts = submission.computer.size() + submission.customerKaromat.size() +
                         submission.customerSortiva.size() + submission.signature.size() +
                         submission.fileName.size();
  const uint64_t reserved = submission.maxContentBytes + texts;
  Reserve(reserved);  // held back while the file is written
  // The file first, under a name of its own: a crash before the row leaves a file that a
  // later start removes, never a row without its file.
  const std::string name =
      UniqueStem() + "-" +
      (submission.kind == "report" ? "report.txt" : SafeName(submission.fileName));
  uint64_t size = 0;
  try {
    // Files of several submissions are written at once and not waited for here: the writer
    // thread syncs them together with its batch, before their rows.
    PublishedFile file(folder_ + "/" + name, unfinished_);
    if (submission.content) {
      submission.content([&](std::string_view piece) {
        if (piece.size() > submission.maxContentBytes - file.Size()) {
          throw std::runtime_error("the submission is larger than announced");
        }
        file.Write(piece);
      });
    }
    file.Publish();
    size = file.Size();
  } catch (...) {
    Unreserve(reserved);
    throw;
  }
  Unreserve(reserved - size - texts);
  const std::string preview = submission.previewState ? submission.previewState() : "";
  // The row goes in with the rows of other submissions that wait at the same time: one commit,
  // and so one wait for the disk, for all of them. The writer gives back what was held.
  Pending pending{&submission, name, size, preview, size + texts, {}};
  std::future<int64_t> number = pending.done.get_future();
  {
    const std::lock_guard lock(queueMutex_);
    queue_.push_back(&pending);
  }
  queueReady_.notify_one();
  try {
    return number.get();
  } catch (...) {
    std::error_code error;
    std::filesystem::remove(folder_ + "/" + name, error);
    std::filesystem::remove(folder_ + "/" + PreviewName(name), error);
    throw;
  }
}

std::string Submissions::PreviewName(const std::string& storedFile) {
  return storedFile + ".png";
}

std::vector<int64_t> Submissions::WaitingPreviews() {
  const std::lock_guard lock(mutex_);
  Statement waiting(*index_,
                    "SELECT id FROM submissions WHERE preview = 'waiting' AND (?1 = 0 OR "
                    "preview_owner IS NULL OR preview_owner = ?2) ORDER BY id");
  waiting.Bind(1, int64_t{shared_}).Bind(2, owner_);
  std::vector<int64_t> numbers;
  while (waiting.Step()) numbers.push_back(waiting.Number(0));
  return numbers;
}

std::optional<std::string> Submissions::ClaimPreview(int64_t number) {
  const std::lock_guard lock(mutex_);
  Statement claim(*index_,
                  "UPDATE submissions SET preview_owner = ?2 WHERE id = ?1 AND preview = "
                  "'waiting' AND (?3 = 0 OR preview_owner IS NULL OR preview_owner = ?2) "
                  "RETURNING stored_file");
  claim.Bind(1, number).Bind(2, owner_).Bind(3, int64_t{shared_});
  if (!claim.Step()) return std::nullopt;
  return folder_ + "/" + claim.Text(0);
}

// The PNG counts against the store's limit like the file; when it does not fit, the page
// offers the bitmap as a download only.
void Submissions::FinishPreview(int64_t number, const std::string& state) {
  const std::string bitmap = StoredFile(number);
  const std::string png = PreviewName(bitmap);
  std::error_code error;
  const uint64_t size = state == "png" ? std::filesystem::file_size(png, error) : 0;
  const std::lock_guard lock(mutex_);
  index_->Begin();
  try {
    const bool room = size == 0 || TakeRoom(static_cast<int64_t>(size));
    {
      Statement finish(*index_,
                       "UPDATE submissions SET preview = ?2, preview_size = ?3 WHERE id = ?1");
      finish.Bind(1, number)
          .Bind(2, room ? state : "no room")
          .Bind(3, static_cast<int64_t>(room ? size : 0))
          .Step();
    }
    index_->Commit();
    if (!room || state != "png") std::filesystem::remove(png, error);
  } catch (...) {
    index_->Rollback();
    throw;
  }
}

// Adds `bytes` (less than 0 gives room back) to what the store keeps, within its limit beside
// what this instance holds back; false when there is no room. Inside a transaction.
bool Submissions::TakeRoom(int64_t bytes) {
  Statement room(*index_,
                 "UPDATE counters SET n = n + ?1 WHERE name = 'stored_bytes' AND "
                 "(?1 <= 0 OR n + ?1 <= ?2) RETURNING n");
  const uint64_t most = maxStoreBytes_ - std::min(maxStoreBytes_, reserved_);
  return room.Bind(1, bytes).Bind(2, static_cast<int64_t>(most)).Step();
}

// The bytes the rows of every instance keep, and what this one holds back while it writes:
// together at most the limit.
void Submissions::Reserve(uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  const uint64_t used = SharedBytes() + reserved_;
  if (bytes > maxStoreBytes_ || used > maxStoreBytes_ - bytes) throw Full();
  reserved_ += bytes;
}

void Submissions::Unreserve(uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  reserved_ -= bytes;
}

uint64_t Submissions::SharedBytes() const {
  Statement query(*index_, "SELECT n FROM counters WHERE name = 'stored_bytes'");
  return query.Step() ? static_cast<uint64_t>(query.Number(0)) : 0;
}

uint64_t Submissions::StoredBytes() const {
  const std::lock_guard lock(mutex_);
  return SharedBytes() + reserved_;
}

void Submissions::OnNumbered(std::function<void(int64_t)> check) {
  const std::lock_guard lock(mutex_);
  onNumbered_ = std::move(check);
}

void Submissions::WriteRows() {
  while (true) {
    std::vector<Pending*> batch;
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      batch.assign(queue_.begin(), queue_.end());
      queue_.clear();
    }
    // The files reach the disk before the rows that name them, with one sync for the batch
    // (the index stays readable meanwhile).
    const int synced = HostFiles::SyncFileSystem(folder_);
    const std::lock_guard lock(mutex_);
    for (const Pending* pending : batch) reserved_ -= pending->bytes;
    try {
      if (synced != 0) {
        throw std::runtime_error("cannot sync the data folder (" + std::to_string(synced) + ")");
      }
      index_->Begin();
      std::vector<std::optional<int64_t>> numbers;
      for (const Pending* pending : batch) numbers.push_back(InsertRow(*pending));
      index_->Commit();
      for (size_t i = 0; i < batch.size(); ++i) {
        if (numbers[i]) {
          batch[i]->done.set_value(*numbers[i]);
        } else {
          batch[i]->done.set_exception(std::make_exception_ptr(Full()));
        }
      }
    } catch (...) {
      index_->Rollback();
      for (Pending* pending : batch) pending->done.set_exception(std::current_exception());
    }
  }
}

// The row's bytes count against the limit of the whole store, whatever other instances kept
// meanwhile; its number is the counter's next, taken in the same transaction, so a row that is
// not written leaves no gap. Nothing when the store has no room.
std::optional<int64_t> Submissions::InsertRow(const Pending& pending) {
  Statement room(*index_,
                 "UPDATE counters SET n = n + ?1 WHERE name = 'stored_bytes' AND n + ?1 <= ?2 "
                 "RETURNING n");
  if (!room.Bind(1, static_cast<int64_t>(pending.bytes))
           .Bind(2, static_cast<int64_t>(maxStoreBytes_))
           .Step()) {
    return std::nullopt;
  }
  Statement next(*index_, "UPDATE counters SET n = n + 1 WHERE name = 'submissions' RETURNING n");
  if (!next.Step()) throw std::runtime_error("the index has no submission counter");
  const int64_t number = next.Number(0);
  if (onNumbered_) onNumbered_(number);
  const Submission& submission = *pending.submission;
  Statement insert(*index_,
                   "INSERT INTO submissions (id, received, computer, kdnrkr, kdnrsv, kind, "
                   "signature, report_size, file_name, file_size, stored_file, preview, "
                   "preview_size) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  insert.Bind(1, number)
      .Bind(2, Now())
      .Bind(3, submission.computer)
      .Bind(4, submission.customerKaromat)
      .Bind(5, submission.customerSortiva)
      .Bind(6, submission.kind)
      .Bind(7, submission.signature)
      .Bind(8, static_cast<int64_t>(submission.kind == "report" ? pending.size : 0))
      .Bind(9, submission.fileName)
      .Bind(10, static_cast<int64_t>(submission.kind == "report" ? 0 : pending.size))
      .Bind(11, pending.name)
      .Bind(12, pending.preview)
      .Bind(13, int64_t{0});
  insert.Step();
  return number;
}

std::string Submissions::StoredFile(int64_t number) const {
  const std::lock_guard lock(mutex_);
  Statement query(*index_, "SELECT stored_file FROM submissions WHERE id = ?1");
  query.Bind(1, number);
  return query.Step() ? folder_ + "/" + query.Text(0) : std::string();
}

bool Submissions::KnownReportSignature(const std::string& computer,
                                       const std::string& signature) const {
  const std::lock_guard lock(mutex_);
  Statement query(*index_,
                  "SELECT COUNT(*) FROM submissions WHERE kind = 'report' AND computer = ?1 AND "
                  "signature = ?2");
  query.Bind(1, computer).Bind(2, signature);
  return query.Step() && query.Number(0) > 0;
}

int64_t Submissions::Count() const {
  const std::lock_guard lock(mutex_);
  Statement query(*index_, "SELECT COUNT(*) FROM submissions");
  return query.Step() ? query.Number(0) : 0;
}

// The path counts against the store's limit like a submission: what it adds beyond the path
// it replaces.
void Submissions::SetDefaultPath(const std::string& customer, const std::string& path) {
  const std::lock_guard lock(mutex_);
  index_->Begin();
  try {
    int64_t before = 0;
    {
      Statement old(*index_, "SELECT path FROM svdata WHERE customer = ?1");
      if (old.Bind(1, customer).Step()) {
        before = static_cast<int64_t>(customer.size() + old.Text(0).size());
      }
    }
    const int64_t added = static_cast<int64_t>(customer.size() + path.size()) - before;
    if (!TakeRoom(added)) throw Full();
    {
      Statement upsert(*index_,
                       "INSERT INTO svdata (customer, path) VALUES (?1, ?2) ON "
                       "CONFLICT(customer) DO UPDATE SET path = excluded.path");
      upsert.Bind(1, customer).Bind(2, path);
      upsert.Step();
    }
    index_->Commit();
  } catch (...) {
    index_->Rollback();
    throw;
  }
}

std::optional<std::string> Submissions::DefaultPath(const std::string& customer) const {
  const std::lock_guard lock(mutex_);
  Statement query(*index_, "SELECT path FROM svdata WHERE customer = ?1");
  query.Bind(1, customer);
  if (!query.Step()) return {};
  return query.Text(0);
}

}  // namespace velmora::server
