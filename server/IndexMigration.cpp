#include "IndexMigration.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HotlineAccounts.h"
#include "HotlineSessions.h"
#include "Index.h"
#include "StoreIdentity.h"
#include "StoreLock.h"
#include "Submissions.h"

namespace velmora::server {
namespace {

// A table with the columns to move; numbers that may be missing in older rows read as 0.
struct Table {
  const char* name;
  const char* columns;
  const char* values;
  int count;
};

const Table kTables[] = {
    {"submissions",
     "id, received, computer, kdnrkr, kdnrsv, kind, signature, report_size, file_name, "
     "file_size, stored_file, preview, preview_size",
     "id, received, computer, kdnrkr, kdnrsv, kind, signature, COALESCE(report_size, 0), "
     "file_name, COALESCE(file_size, 0), stored_file, preview, COALESCE(preview_size, 0)",
     13},
    {"svdata", "customer, path", "customer, path", 2},
    {"hotline_accounts", "folded, name, salt, hash, cost", "folded, name, salt, hash, cost", 5},
    {"counters", "name, n", "name, n", 2},
};

int64_t Copy(Index& from, Index& to, const Table& table) {
  std::string parameters;
  for (int i = 1; i <= table.count; ++i) {
    parameters += (i > 1 ? ", ?" : "?") + std::to_string(i);
  }
  Index::Statement rows(from, std::string("SELECT ") + table.values + " FROM " + table.name);
  int64_t copied = 0;
  while (rows.Step()) {
    Index::Statement insert(to, std::string("INSERT INTO ") + table.name + " (" + table.columns +
                                    ") VALUES (" + parameters + ")");
    for (int column = 0; column < table.count; ++column) {
      insert.Bind(column + 1, rows.Text(column));
    }
    insert.Step();
    ++copied;
  }
  return copied;
}

// Numbers already given are never given again, even those whose row is gone.
void CarryCounter(Index& to) {
  to.Execute(
      "UPDATE counters SET n = GREATEST(n, (SELECT COALESCE(MAX(id), 0) FROM submissions)) "
      "WHERE name = 'submissions'");
}

std::vector<std::string> MissingFiles(Index& index, const std::string& dataFolder) {
  std::vector<std::string> missing;
  Index::Statement rows(index, "SELECT id, stored_file FROM submissions ORDER BY id");
  std::error_code error;
  while (rows.Step()) {
    const std::string file = rows.Text(1);
    if (file.empty() || !std::filesystem::is_regular_file(dataFolder + "/" + file, error)) {
      missing.push_back("submission " + std::to_string(rows.Number(0)) + ": " + file);
    }
  }
  return missing;
}

}  // namespace

IndexMigration::Moved IndexMigration::Run(const std::string& dataFolder,
                                          const std::string& database) {
  // A mistyped folder would otherwise become an empty store that moves nothing.
  if (!std::filesystem::is_regular_file(dataFolder + "/submissions.db")) {
    throw std::runtime_error(dataFolder + " holds no store index (submissions.db)");
  }
  const StoreLock owner(dataFolder, "", "VelmoraServer migrate");
  // Its tables and counters are brought to those of today, as its sole server would.
  Submissions::Upgrade(dataFolder);
  { HotlineAccounts accounts{Index::Where(dataFolder)}; }
  const Index::Where target(dataFolder, database);
  { HotlineAccounts accounts(target); }
  { HotlineSessions sessions(target); }
  const auto from = Index::Open(Index::Where(dataFolder), "", "");
  const auto to = Index::Open(target, "", Submissions::Schema(Index::Dialect::PostgreSQL));
  // One snapshot of the index for everything moved.
  from->Execute("BEGIN");
  to->Begin();
  try {
    Index::Statement held(*to, "SELECT COUNT(*) FROM submissions");
    if (held.Step() && held.Number(0) > 0) {
      throw std::runtime_error("the database holds submissions already");
    }
    to->Execute("DELETE FROM counters");
    Moved moved;
    for (const Table& table : kTables) {
      const int64_t copied = Copy(*from, *to, table);
      if (std::string(table.name) == "submissions") moved.submissions = copied;
    }
    CarryCounter(*to);
    moved.missingFiles = MissingFiles(*from, dataFolder);
    from->Rollback();
    // Once the rows live in the database, a server on the old index would take files stored
    // through the database for files without a row: the old index is marked first, and the
    // mark is taken back when the database does not take the rows after all.
    StoreIdentity::MarkMoved(*from);
    try {
      to->Commit();
    } catch (...) {
      StoreIdentity::UnmarkMoved(*from);
      throw;
    }
    return moved;
  } catch (...) {
    to->Rollback();
    from->Rollback();
    throw;
  }
}

}  // namespace velmora::server
