#include "Submissions.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <future>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "BitmapPreview.h"
#include "Index.h"
#include "PublishedFile.h"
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

}  // namespace

Submissions::Submissions(std::string dataFolder, uint64_t maxStoreBytes, const Log& log)
    : folder_(std::move(dataFolder)), maxStoreBytes_(maxStoreBytes) {
  std::filesystem::create_directories(folder_);
  if (sqlite3_open((folder_ + "/submissions.db").c_str(), &db_) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open the index";
    sqlite3_close(db_);
    throw std::runtime_error(message);
  }
  sqlite3_busy_timeout(db_, 5000);
  // Each commit is on the disk when it returns; the log lets commits cost one sync each.
  Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  Execute(
      "CREATE TABLE IF NOT EXISTS submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "received TEXT, computer TEXT, kdnrkr TEXT, kdnrsv TEXT, kind TEXT, signature TEXT, "
      "report_size INTEGER, file_name TEXT, file_size INTEGER);"
      "CREATE TABLE IF NOT EXISTS svdata (customer TEXT PRIMARY KEY, path TEXT);");
  Migrate();
  Recover(log);
  Statement total(db_,
                  "SELECT COALESCE(SUM(COALESCE(report_size, 0) + COALESCE(file_size, 0) + "
                  "LENGTH(CAST(COALESCE(computer, '') AS BLOB)) + "
                  "LENGTH(CAST(COALESCE(kdnrkr, '') AS BLOB)) + "
                  "LENGTH(CAST(COALESCE(kdnrsv, '') AS BLOB)) + "
                  "LENGTH(CAST(COALESCE(signature, '') AS BLOB)) + "
                  "LENGTH(CAST(COALESCE(file_name, '') AS BLOB)) + COALESCE(preview_size, 0)), 0) "
                  "FROM submissions");
  if (total.Step()) storedBytes_ = static_cast<uint64_t>(total.Number(0));
  writer_ = std::thread([this] { WriteRows(); });
}

// Stores made before files had names of their own named them after the row; stores made
// before bitmaps had previews have none.
void Submissions::Migrate() {
  std::set<std::string> columns;
  {
    Statement table(db_, "PRAGMA table_info(submissions)");
    while (table.Step()) columns.insert(table.Text(1));
  }
  if (!columns.contains("preview")) {
    Execute("ALTER TABLE submissions ADD COLUMN preview TEXT");
    Execute("ALTER TABLE submissions ADD COLUMN preview_size INTEGER");
  }
  if (columns.contains("stored_file")) return;
  Execute("ALTER TABLE submissions ADD COLUMN stored_file TEXT");
  std::vector<std::pair<int64_t, std::string>> rows;
  {
    Statement old(db_, "SELECT id, kind, file_name FROM submissions");
    while (old.Step()) {
      const std::string name = old.Text(1) == "report" ? "report.txt" : SafeName(old.Text(2));
      rows.emplace_back(old.Number(0), std::to_string(old.Number(0)) + "-" + name);
    }
  }
  for (const auto& [id, name] : rows) {
    Statement update(db_, "UPDATE submissions SET stored_file = ? WHERE id = ?");
    update.Bind(1, name).Bind(2, id);
    update.Step();
  }
}

void Submissions::Recover(const Log& log) {
  const auto tell = [&log](const std::string& line) {
    if (log) log(line);
  };
  std::set<std::string> named;
  std::vector<int64_t> orphans;
  {
    Statement rows(db_, "SELECT id, stored_file, preview FROM submissions");
    while (rows.Step()) {
      const std::string file = rows.Text(1);
      std::error_code error;
      if (file.empty() || !std::filesystem::is_regular_file(folder_ + "/" + file, error)) {
        orphans.push_back(rows.Number(0));
      } else {
        named.insert(file);
        if (rows.Text(2) == "png") named.insert(PreviewName(file));
      }
    }
  }
  for (const int64_t id : orphans) {
    Statement remove(db_, "DELETE FROM submissions WHERE id = ?");
    remove.Bind(1, id);
    remove.Step();
    tell("removed submission " + std::to_string(id) + ": its file is missing");
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("submissions.db") || named.contains(name) || !entry.is_regular_file()) {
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
  sqlite3_close(db_);
}

void Submissions::Execute(const std::string& sql) const {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "SQL failed";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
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
  {
    const std::lock_guard lock(mutex_);
    if (reserved > maxStoreBytes_ || storedBytes_ > maxStoreBytes_ - reserved) throw Full();
    storedBytes_ += reserved;  // held back while the file is written
  }
  // The file first, under a name of its own: a crash before the row leaves a file that the
  // next start removes, never a row without its file.
  const std::string name =
      UniqueStem() + "-" +
      (submission.kind == "report" ? "report.txt" : SafeName(submission.fileName));
  uint64_t size = 0;
  try {
    // Files of several submissions are written at once and not waited for here: the writer
    // thread syncs them together with its batch, before their rows.
    PublishedFile file(folder_ + "/" + name);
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
  Preview preview;
  if (submission.kind == "file" && BitmapPreview::IsBitmapName(submission.fileName)) {
    preview = MakePreview(name);
  }
  // The row goes in with the rows of other submissions that wait at the same time: one commit,
  // and so one wait for the disk, for all of them.
  Pending pending{&submission, name, size, preview, {}};
  std::future<int64_t> number = pending.done.get_future();
  {
    const std::lock_guard lock(queueMutex_);
    queue_.push_back(&pending);
  }
  queueReady_.notify_one();
  try {
    return number.get();
  } catch (...) {
    Unreserve(size + texts + preview.size);
    std::error_code error;
    std::filesystem::remove(folder_ + "/" + name, error);
    std::filesystem::remove(folder_ + "/" + PreviewName(name), error);
    throw;
  }
}

std::string Submissions::PreviewName(const std::string& storedFile) {
  return storedFile + ".png";
}

// The preview counts against the store's limit like the file; when it does not fit, the page
// offers the bitmap as a download only.
Submissions::Preview Submissions::MakePreview(const std::string& storedFile) {
  const std::string path = folder_ + "/" + PreviewName(storedFile);
  Preview preview;
  try {
    const auto outcome = BitmapPreview::Make(folder_ + "/" + storedFile, path);
    preview.state = BitmapPreview::Name(outcome);
    if (outcome != BitmapPreview::Outcome::Made) return preview;
  } catch (const std::exception&) {
    preview.state = "no room";
    return preview;
  }
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  const std::lock_guard lock(mutex_);
  if (error || size > maxStoreBytes_ || storedBytes_ > maxStoreBytes_ - size) {
    std::filesystem::remove(path, error);
    preview.state = "no room";
    return preview;
  }
  storedBytes_ += size;
  preview.size = size;
  return preview;
}

void Submissions::Unreserve(uint64_t bytes) {
  const std::lock_guard lock(mutex_);
  storedBytes_ -= bytes;
}

uint64_t Submissions::StoredBytes() const {
  const std::lock_guard lock(mutex_);
  return storedBytes_;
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
    try {
      if (synced != 0) {
        throw std::runtime_error("cannot sync the data folder (" + std::to_string(synced) + ")");
      }
      Execute("BEGIN IMMEDIATE");
      std::vector<int64_t> numbers;
      for (const Pending* pending : batch) numbers.push_back(InsertRow(*pending));
      Execute("COMMIT");
      for (size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value(numbers[i]);
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      for (Pending* pending : batch) pending->done.set_exception(std::current_exception());
    }
  }
}

int64_t Submissions::InsertRow(const Pending& pending) {
  const Submission& submission = *pending.submission;
  Statement insert(db_,
                   "INSERT INTO submissions (received, computer, kdnrkr, kdnrsv, kind, "
                   "signature, report_size, file_name, file_size, stored_file, preview, "
                   "preview_size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, Now())
      .Bind(2, submission.computer)
      .Bind(3, submission.customerKaromat)
      .Bind(4, submission.customerSortiva)
      .Bind(5, submission.kind)
      .Bind(6, submission.signature)
      .Bind(7, static_cast<int64_t>(submission.kind == "report" ? pending.size : 0))
      .Bind(8, submission.fileName)
      .Bind(9, static_cast<int64_t>(submission.kind == "report" ? 0 : pending.size))
      .Bind(10, pending.name)
      .Bind(11, pending.preview.state)
      .Bind(12, static_cast<int64_t>(pending.preview.size));
  insert.Step();
  return sqlite3_last_insert_rowid(db_);
}

std::string Submissions::StoredFile(int64_t number) const {
  const std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT stored_file FROM submissions WHERE id = ?");
  query.Bind(1, number);
  return query.Step() ? folder_ + "/" + query.Text(0) : std::string();
}

bool Submissions::KnownReportSignature(const std::string& computer,
                                       const std::string& signature) const {
  const std::lock_guard lock(mutex_);
  Statement query(db_,
                  "SELECT COUNT(*) FROM submissions WHERE kind = 'report' AND computer = ? AND "
                  "signature = ?");
  query.Bind(1, computer).Bind(2, signature);
  return query.Step() && query.Number(0) > 0;
}

int64_t Submissions::Count() const {
  const std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT COUNT(*) FROM submissions");
  return query.Step() ? query.Number(0) : 0;
}

void Submissions::SetDefaultPath(const std::string& customer, const std::string& path) {
  const std::lock_guard lock(mutex_);
  Statement upsert(db_,
                   "INSERT INTO svdata (customer, path) VALUES (?, ?) ON CONFLICT(customer) DO "
                   "UPDATE SET path = excluded.path");
  upsert.Bind(1, customer).Bind(2, path);
  upsert.Step();
}

std::optional<std::string> Submissions::DefaultPath(const std::string& customer) const {
  const std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT path FROM svdata WHERE customer = ?");
  query.Bind(1, customer);
  if (!query.Step()) return {};
  return query.Text(0);
}

}  // namespace velmora::server
