#include "platform/files/vlmFileEnumerator.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "base/TextCompare.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;
  bool folder;
  bool link;
};

// The entries of a folder in name order, as the platform lists them; none when it maps nowhere.
std::vector<Entry> Entries(const PathMap& paths, const std::string& directory) {
  std::vector<Entry> entries;
  const auto host = paths.ToHost(directory);
  if (!host) return entries;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(*host, error)) {
    entries.push_back(
        {entry.path().filename().string(), entry.is_directory(error), entry.is_symlink(error)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return CompareText(a.name, b.name, TextCompareMode) < 0;
  });
  return entries;
}

}  // namespace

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
  const size_t slash = PathPattern.rfind('\\');
  const std::string directory = slash == std::string::npos ? "" : PathPattern.substr(0, slash);
  const std::string pattern =
      slash == std::string::npos ? PathPattern : PathPattern.substr(slash + 1);
  const bool plainName = pattern.find_first_of("*?") == std::string::npos;
  return StartSearchEx(directory, pattern, ID, true, plainName, false, false, false, DontBlock,
                       false);
}

std::string vlmFileEnumerator::StartSearchEx(const std::string& Directory,
                                             const std::string& Pattern, int32_t ID,
                                             bool IncludeSubFolders, bool FirstMatchOnly,
                                             bool /*ExcludeHidden*/, bool /*ExcludeSystem*/,
                                             bool SearchDirectories, bool DontBlock,
                                             bool FolderEvents) {
  stop_ = false;
  return Walk({Pattern, ID, IncludeSubFolders, FirstMatchOnly, SearchDirectories, DontBlock,
               FolderEvents, false},
              Directory);
}

std::string vlmFileEnumerator::StartSearchExOutToIn(const std::string& Directory,
                                                    const std::string& Pattern, int32_t ID,
                                                    bool IncludeSubFolders, bool FirstMatchOnly,
                                                    bool /*ExcludeHidden*/, bool /*ExcludeSystem*/,
                                                    bool SearchDirectories, bool DontBlock,
                                                    bool FolderEvents) {
  stop_ = false;
  return Walk({Pattern, ID, IncludeSubFolders, FirstMatchOnly, SearchDirectories, DontBlock,
               FolderEvents, true},
              Directory);
}

std::string vlmFileEnumerator::Walk(const Search& search, std::string directory) {
  if (!directory.ends_with("\\")) directory += '\\';
  if (search.outToIn) {
    if (std::string found = Matches(search, directory); !found.empty() || stop_) return found;
    return search.includeSubFolders ? Folders(search, directory) : std::string();
  }
  if (search.includeSubFolders) {
    if (std::string found = Folders(search, directory); !found.empty() || stop_) return found;
  }
  return Matches(search, directory);
}

std::string vlmFileEnumerator::Folders(const Search& search, const std::string& directory) {
  for (const auto& entry : Entries(paths_, directory)) {
    if (!entry.folder || entry.link || entry.name.starts_with(".")) continue;
    const std::string path = directory + entry.name;
    const auto folderEvent = [&] {
      if (search.folderEvents && Events.FolderFound) Events.FolderFound(path, search.id, stop_);
    };
    if (search.outToIn) folderEvent();
    if (stop_) break;
    const std::string found = Walk(search, path + "\\");
    if (!search.outToIn) folderEvent();
    if (search.firstMatchOnly && !found.empty()) return found;
    if (stop_) break;
  }
  return {};
}

std::string vlmFileEnumerator::Matches(const Search& search, const std::string& directory) {
  for (const auto& entry : Entries(paths_, directory)) {
    if (entry.folder != search.searchDirectories) continue;
    if (!PathMap::WildcardMatch(search.pattern, entry.name)) continue;
    if (search.dontBlock) {
      if (pumpEvents_) pumpEvents_();
      if (stop_) break;
    }
    if (entry.name.starts_with(".")) continue;
    const std::string path = directory + entry.name;
    if (search.firstMatchOnly) return path;
    if (Events.PathFound) Events.PathFound(path, search.id, stop_);
    if (stop_) break;
  }
  return {};
}

}  // namespace velmora
