/*
 * Ties a store's data folder to its index through an identity kept both in the index's counters
 * and in the ".store" file. Check runs the tests in a fixed order: a moved index is refused first,
 * then a present file must equal the indexed value, and a missing file needs a folder that looks
 * like the index's own. Only after all of that may a new identity be drawn and inserted. Keep
 * writes the file afterwards, and MarkMoved and UnmarkMoved set and clear the counter that blocks
 * servers.
 */
#include "StoreIdentity.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/linux/HostFiles.h"

namespace velmora::server {
namespace {

using Statement = Index::Statement;

// A missing counter row gives nullopt; a row that exists always gives its number.
std::optional<int64_t> Counter(Index& index, const char* name) {
  Statement query(index, "SELECT n FROM counters WHERE name = ?1");
  if (!query.Bind(1, std::string(name)).Step()) return std::nullopt;
  return query.Number(0);
}

std::optional<int64_t> FileIdentity(const std::string& folder) {
  Bytes text;
  // A file that cannot be read, most often a missing one, means no identity and is not an error;
  // at most 64 bytes are taken from it.
  if (HostFiles::Read(StoreIdentity::File(folder), text, 64) != 0) return std::nullopt;
  int64_t identity = 0;
  // from_chars stops at the first non-digit, so the newline Keep writes is ignored; text with no
  // leading number, or a number not above zero, is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), identity);
  if (error != std::errc() || identity <= 0) {
    throw std::runtime_error(StoreIdentity::File(folder) + " holds no store identity");
  }
  return identity;
}

// Whether the folder holds anything but what a store's index and its own folders are.
bool HoldsOtherFiles(const std::string& folder) {
  std::error_code error;
  // If the folder cannot be listed, the error code leaves the loop empty, and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The prefix test on submissions.db also admits the index's companion files, such as those of
    // write-ahead mode.
    if (!name.starts_with("submissions.db") && name != ".unfinished" &&
        !name.starts_with(".store")) {  // the identity, or it being written
      return true;
    }
  }
  return false;
}

// Whether the folder is the index's own: an index without rows goes with a folder that holds
// nothing else, one with rows with a folder that holds some of the newest rows' files.
bool HoldsIndexedFiles(Index& index, const std::string& folder) {
  // Only the 100 newest rows are checked; one stored file that exists as a regular file is enough.
  Statement newest(index, "SELECT stored_file FROM submissions ORDER BY id DESC LIMIT 100");
  bool rows = false;
  std::error_code error;
  while (newest.Step()) {
    rows = true;
    const std::string file = newest.Text(0);
    if (!file.empty() && std::filesystem::is_regular_file(folder + "/" + file, error)) return true;
  }
  // An index with rows but none of their files found is not this folder's; an empty index passes
  // only when the folder holds nothing foreign.
  return !rows && !HoldsOtherFiles(folder);
}

}  // namespace

std::string StoreIdentity::File(const std::string& folder) {
  return folder + "/.store";
}

int64_t StoreIdentity::Check(Index& index, const std::string& folder) {
  if (Counter(index, "moved_to_database")) {
    throw std::runtime_error("the index of " + folder +
                             " was moved to a database server (migrate): start the store's "
                             "servers with --db and --instance");
  }
  const auto indexed = Counter(index, "store_identity");
  const auto filed = FileIdentity(folder);
  if (filed) {
    // A missing indexed identity compares unequal to the file's, so a file that has no counter
    // behind it is refused as well.
    if (indexed == filed) return *filed;
    throw std::runtime_error("the index does not belong to the files in " + folder +
                             " (the identity in " + File(folder) +
                             " and in the index differ): a database must be filled with migrate "
                             "first, and --data must name the store's own folder");
  }
  if (!HoldsIndexedFiles(index, folder)) {
    throw std::runtime_error(folder + " holds files that are not this index's (and no " +
                             File(folder) +
                             "): --data must name the store's own folder, and a "
                             "new store a folder of its own (empty or new)");
  }
  // An index that already has an identity, from a start whose Keep never wrote the file, keeps
  // that identity.
  if (indexed) return *indexed;
  std::random_device random;
  // The masking clears the sign bit and the OR sets the lowest bit, so the identity is always
  // positive and odd and passes FileIdentity's check once written.
  const int64_t identity =
      static_cast<int64_t>((uint64_t{random()} << 31 ^ random()) & INT64_MAX) | 1;
  Statement keep(index, "INSERT INTO counters (name, n) VALUES ('store_identity', ?1)");
  keep.Bind(1, identity).Step();
  return identity;
}

void StoreIdentity::Keep(const std::string& folder, int64_t identity) {
  // A file that already holds this identity is not rewritten.
  if (FileIdentity(folder) == identity) return;
  if (HostFiles::Replace(File(folder), std::to_string(identity) + "\n") != 0) {
    throw std::runtime_error("cannot write " + File(folder));
  }
}

void StoreIdentity::MarkMoved(Index& index) {
  // ON CONFLICT DO NOTHING lets the mark be set twice without failing.
  index.Execute(
      "INSERT INTO counters (name, n) VALUES ('moved_to_database', 1) ON CONFLICT (name) DO "
      "NOTHING");
}

void StoreIdentity::UnmarkMoved(Index& index) noexcept {
  try {
    index.Execute("DELETE FROM counters WHERE name = 'moved_to_database'");
  } catch (const std::exception&) {
    // The move failed and the mark stays: the index refuses servers until it is removed.
  }
}

}  // namespace velmora::server
