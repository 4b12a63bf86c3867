/*
 * Read-only access to the submissions table of one index, guarded by a mutex so that one
 * connection serves several threads in turn. Each query is put together from kColumns and kWhere.
 * BindFilter fills parameters 1 to 3 with the three contains-patterns, and EntryOf turns a row
 * into an Entry by column position, so both must change together with kColumns.
 */
#include "SubmissionCatalog.h"

namespace velmora::server {
namespace {

using Statement = Index::Statement;

// The last column is the entry's size: report and file sizes added together, with a missing one
// counted as 0.
constexpr const char* kColumns =
    "id, received, computer, kdnrkr, kdnrsv, kind, file_name, stored_file, preview, "
    "COALESCE(report_size, 0) + COALESCE(file_size, 0)";
// The filter's three patterns are parameters 1 to 3.
constexpr const char* kWhere =
    " WHERE lower(kdnrkr) LIKE lower(?1) ESCAPE '\\' AND lower(kdnrsv) LIKE lower(?2) "
    "ESCAPE '\\' AND lower(computer) LIKE lower(?3) ESCAPE '\\'";

// An empty filter field becomes "%%", which matches any text.
void BindFilter(Statement& statement, const SubmissionCatalog::Filter& filter) {
  statement.Bind(1, SubmissionCatalog::ContainsPattern(filter.karomat))
      .Bind(2, SubmissionCatalog::ContainsPattern(filter.sortiva))
      .Bind(3, SubmissionCatalog::ContainsPattern(filter.computer));
}

// A row of kColumns.
SubmissionCatalog::Entry EntryOf(const Statement& row, const std::string& folder) {
  // The order here follows kColumns; the stored file name is turned into a path inside the data
  // folder.
  return {row.Number(0), row.Text(1),  row.Text(2), row.Text(3),
          row.Text(4),   row.Text(5),  row.Text(6), folder + "/" + row.Text(7),
          row.Text(8),   row.Number(9)};
}

}  // namespace

SubmissionCatalog::SubmissionCatalog(const Index::Where& where)
    : folder_(where.dataFolder), index_(Index::Open(where, "", "")) {}

// Each wildcard and backslash gets a backslash in front, so "a_b" becomes "%a\_b%" and matches
// only a literal underscore.
std::string SubmissionCatalog::ContainsPattern(const std::string& text) {
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

SubmissionCatalog::Counts SubmissionCatalog::Count(const Filter& filter) {
  const std::lock_guard lock(mutex_);
  Statement count(*index_,
                  (std::string("SELECT COUNT(*), "
                               "COALESCE(SUM(CASE WHEN kind = 'report' THEN 1 ELSE 0 END), 0), "
                               "COALESCE(SUM(CASE WHEN kind = 'file' THEN 1 ELSE 0 END), 0) "
                               "FROM submissions") +
                   kWhere)
                      .c_str());
  BindFilter(count, filter);
  // A query that returns no row gives all counts as zero.
  if (!count.Step()) return {};
  return {count.Number(0), count.Number(1), count.Number(2)};
}

std::vector<SubmissionCatalog::Entry> SubmissionCatalog::List(const Filter& filter, int64_t offset,
                                                              int64_t limit) {
  const std::lock_guard lock(mutex_);
  // Descending ids put the newest first; limit and offset are parameters 4 and 5, after the
  // filter's three.
  Statement list(*index_, (std::string("SELECT ") + kColumns + " FROM submissions" + kWhere +
                           " ORDER BY id DESC LIMIT ?4 OFFSET ?5")
                              .c_str());
  BindFilter(list, filter);
  list.Bind(4, limit).Bind(5, offset);
  std::vector<Entry> entries;
  while (list.Step()) entries.push_back(EntryOf(list, folder_));
  return entries;
}

std::optional<SubmissionCatalog::Entry> SubmissionCatalog::Find(int64_t number) {
  const std::lock_guard lock(mutex_);
  Statement find(*index_,
                 (std::string("SELECT ") + kColumns + " FROM submissions WHERE id = ?1").c_str());
  // An id with no row gives nullopt.
  if (!find.Bind(1, number).Step()) return std::nullopt;
  return EntryOf(find, folder_);
}

}  // namespace velmora::server
