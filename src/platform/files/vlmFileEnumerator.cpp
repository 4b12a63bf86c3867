/*
 * Walks a host folder tree depth first for vlmFileEnumerator. Start clears the stop flag, maps the
 * Windows-style folder to a host path and calls Walk. Walk lists each folder once, sorted by name,
 * and runs Matches on the entries before or after Folders, which recurses into each sub-folder.
 * stop_ is shared by every level, so StopSearch or a Cancel set in an event ends all levels at
 * their next check. The string returned is the first match when firstMatchOnly is set; otherwise
 * it is empty.
 */
#include "platform/files/vlmFileEnumerator.h"

#include <algorithm>
#include <vector>

#include "base/TextCompare.h"

namespace velmora {
namespace {

// Below this many levels a walk does not descend: what lies above is reported.
constexpr int kMaxDepth = 256;

// The entries of a host folder in name order, as the platform lists them.
std::vector<vlmFileEnumerator::Entry> Entries(HostFileSystem& files, const std::string& host) {
  using Entry = vlmFileEnumerator::Entry;
  std::vector<Entry> entries;
  for (auto& entry : files.List(host)) {
    entries.push_back(
        {std::move(entry.name), entry.kind == HostFileSystem::Kind::Folder, entry.link});
  }
  // Sorting with CompareText makes the visiting order the same however the platform lists entries.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return CompareText(a.name, b.name, TextCompareMode) < 0;
  });
  return entries;
}

}  // namespace

// The pattern, id, options and walk order of one search, fixed while it runs.
struct vlmFileEnumerator::Search {
  std::string pattern;
  int32_t id;
  bool includeSubFolders;
  bool firstMatchOnly;
  bool searchDirectories;
  bool dontBlock;
  bool folderEvents;
  bool outToIn;
};

vlmFileEnumerator::vlmFileEnumerator(const PathMap& paths, std::function<void()> pumpEvents)
    : paths_(paths), pumpEvents_(std::move(pumpEvents)) {}

std::string vlmFileEnumerator::StartSearch(const std::string& PathPattern, int32_t ID,
                                           bool DontBlock) {
  // "C:\Data\*.txt" splits into directory "C:\Data" and pattern "*.txt"; with no backslash the
  // directory is empty.
  const size_t slash = PathPattern.rfind('\\');
  const std::string directory = slash == std::string::npos ? "" : PathPattern.substr(0, slash);
  const std::string pattern =
      slash == std::string::npos ? PathPattern : PathPattern.substr(slash + 1);
  // A name without wildcards becomes a first-match lookup through every sub-folder.
  const bool plainName = pattern.find_first_of("*?") == std::string::npos;
  return StartSearchEx(
      directory, pattern, ID,
      {.includeSubFolders = true, .firstMatchOnly = plainName, .dontBlock = DontBlock});
}

std::string vlmFileEnumerator::StartSearchEx(const std::string& Directory,
                                             const std::string& Pattern, int32_t ID,
                                             const SearchOptions& options) {
  return Start({Pattern, ID, options.includeSubFolders, options.firstMatchOnly,
                options.searchDirectories, options.dontBlock, options.folderEvents, false},
               Directory);
}

std::string vlmFileEnumerator::StartSearchExOutToIn(const std::string& Directory,
                                                    const std::string& Pattern, int32_t ID,
                                                    const SearchOptions& options) {
  return Start({Pattern, ID, options.includeSubFolders, options.firstMatchOnly,
                options.searchDirectories, options.dontBlock, options.folderEvents, true},
               Directory);
}

std::string vlmFileEnumerator::Start(const Search& search, const std::string& directory) {
  // Cleared so that a StopSearch from an earlier search does not end this one.
  stop_ = false;
  const auto host = paths_.ToHost(directory);
  return host ? Walk(search, directory, *host, 0) : std::string();
}

// Each folder is listed once, and its sub-folders' host paths follow from the names listed:
// the walk costs one listing per folder, however deep the tree.
std::string vlmFileEnumerator::Walk(const Search& search, std::string directory,
                                    const std::string& host, int depth) {
  // The trailing backslash lets entry names be appended directly.
  if (!directory.ends_with("\\")) directory += '\\';
  const std::vector<Entry> entries = Entries(paths_.Files(), host);
  // Folders at depth kMaxDepth are still matched but not entered.
  const bool descend = search.includeSubFolders && depth < kMaxDepth;
  if (search.outToIn) {
    // Out-to-in: a found path or a stop ends this folder before its sub-folders are entered.
    if (std::string found = Matches(search, directory, entries); !found.empty() || stop_) {
      return found;
    }
    return descend ? Folders(search, directory, host, entries, depth) : std::string();
  }
  // By default sub-folders come first, so deeper matches are reported before this folder's own.
  if (descend) {
    if (std::string found = Folders(search, directory, host, entries, depth);
        !found.empty() || stop_) {
      return found;
    }
  }
  return Matches(search, directory, entries);
}

std::string vlmFileEnumerator::Folders(const Search& search, const std::string& directory,
                                       const std::string& host, const std::vector<Entry>& entries,
                                       int depth) {
  for (const auto& entry : entries) {
    // Non-folders, links and dot names are never entered.
    if (!entry.folder || entry.link || entry.name.starts_with(".")) continue;
    const std::string path = directory + entry.name;
    const auto folderEvent = [&] {
      if (search.folderEvents && Events.FolderFound) Events.FolderFound(path, search.id, stop_);
    };
    if (search.outToIn) folderEvent();
    // Checked after an out-to-in FolderFound, so a Cancel set there keeps this folder from being
    // entered.
    if (stop_) break;
    // The child's host path is built from the parent's host path and the listed name, with no new
    // mapping.
    const std::string found = Walk(search, path + "\\", host + "/" + entry.name, depth + 1);
    if (!search.outToIn) folderEvent();
    // Without firstMatchOnly, found is always empty here and the loop goes on.
    if (search.firstMatchOnly && !found.empty()) return found;
    if (stop_) break;
  }
  return {};
}

std::string vlmFileEnumerator::Matches(const Search& search, const std::string& directory,
                                       const std::vector<Entry>& entries) {
  for (const auto& entry : entries) {
    // With searchDirectories only folders can match; otherwise only non-folders can.
    if (entry.folder != search.searchDirectories) continue;
    if (!PathMap::WildcardMatch(search.pattern, entry.name)) continue;
    // With dontBlock, events are pumped before each matching entry, and a stop requested meanwhile
    // ends the loop.
    if (search.dontBlock) {
      if (pumpEvents_) pumpEvents_();
      if (stop_) break;
    }
    // Dot names are still pumped for, but never reported.
    if (entry.name.starts_with(".")) continue;
    const std::string path = directory + entry.name;
    // A first-match search answers the path and raises no PathFound.
    if (search.firstMatchOnly) return path;
    if (Events.PathFound) Events.PathFound(path, search.id, stop_);
    if (stop_) break;
  }
  return {};
}

}  // namespace velmora
