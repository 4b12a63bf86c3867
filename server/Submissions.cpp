#include "Submissions.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "platform/files/HostFiles.h"

namespace velmora::server {
namespace {

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, int64_t number) {
    sqlite3_bind_int64(statement_, index, number);
    return *this;
  }
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
      throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(statement_)));
    }
    return result == SQLITE_ROW;
  }
  std::string Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  int64_t Number(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

Submissions::Submissions(std::string dataFolder) : folder_(std::move(dataFolder)) {
  std::filesystem::create_directories(folder_);
  if (sqlite3_open((folder_ + "/submissions.db").c_str(), &db_) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open the index";
    sqlite3_close(db_);
    throw std::runtime_error(message);
  }
  sqlite3_busy_timeout(db_, 5000);
  Execute(
      "CREATE TABLE IF NOT EXISTS submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "received TEXT, computer TEXT, kdnrkr TEXT, kdnrsv TEXT, kind TEXT, signature TEXT, "
      "report_size INTEGER, file_name TEXT, file_size INTEGER);"
      "CREATE TABLE IF NOT EXISTS svdata (customer TEXT PRIMARY KEY, path TEXT);");
}

Submissions::~Submissions() {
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
  Statement insert(db_,
                   "INSERT INTO submissions (received, computer, kdnrkr, kdnrsv, kind, signature, "
                   "report_size, file_name, file_size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.Bind(1, Now())
      .Bind(2, submission.computer)
      .Bind(3, submission.customerKaromat)
      .Bind(4, submission.customerSortiva)
      .Bind(5, submission.kind)
      .Bind(6, submission.signature)
      .Bind(7, static_cast<int64_t>(submission.reportText.size()))
      .Bind(8, submission.fileName)
      .Bind(9, static_cast<int64_t>(submission.fileData.size()));
  insert.Step();
  const int64_t number = sqlite3_last_insert_rowid(db_);
  const std::string prefix = folder_ + "/" + std::to_string(number) + "-";
  const int failed =
      submission.kind == "report"
          ? HostFiles::Replace(prefix + "report.txt", submission.reportText)
          : HostFiles::Replace(prefix + SafeName(submission.fileName), submission.fileData);
  if (failed) throw std::runtime_error("cannot write the submission's file");
  return number;
}

bool Submissions::KnownReportSignature(const std::string& computer,
                                       const std::string& signature) const {
  Statement query(db_,
                  "SELECT COUNT(*) FROM submissions WHERE kind = 'report' AND computer = ? AND "
                  "signature = ?");
  query.Bind(1, computer).Bind(2, signature);
  return query.Step() && query.Number(0) > 0;
}

int64_t Submissions::Count() const {
  Statement query(db_, "SELECT COUNT(*) FROM submissions");
  return query.Step() ? query.Number(0) : 0;
}

void Submissions::SetDefaultPath(const std::string& customer, const std::string& path) {
  Statement upsert(db_,
                   "INSERT INTO svdata (customer, path) VALUES (?, ?) ON CONFLICT(customer) DO "
                   "UPDATE SET path = excluded.path");
  upsert.Bind(1, customer).Bind(2, path);
  upsert.Step();
}

std::optional<std::string> Submissions::DefaultPath(const std::string& customer) const {
  Statement query(db_, "SELECT path FROM svdata WHERE customer = ?");
  query.Bind(1, customer);
  if (!query.Step()) return {};
  return query.Text(0);
}

}  // namespace velmora::server
