#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/PathMap.h"

namespace velmora {

// Walks a folder tree of the machine and reports matching entries through events. Names that
// begin with "." are skipped, and so are the folders they name; symbolic links to folders are
// reported but not descended into, and neither are folders more than 256 levels below the
// start.
class vlmFileEnumerator {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    // `Cancel` is the search's stop flag: setting it ends the whole search.
    std::function<void(const std::string& Path, int32_t ID, bool& Cancel)> PathFound;
    std::function<void(const std::string& Path, int32_t ID, bool& Cancel)> FolderFound;
  };
  EventList Events;

  // `pumpEvents` lets the window system run between entries of a search with DontBlock.
  explicit vlmFileEnumerator(const PathMap& paths, std::function<void()> pumpEvents = {});

  // A plain name is looked up in the whole tree and its first location returned; a pattern
  // with "*" or "?" reports every match through PathFound and returns "".
  std::string StartSearch(const std::string& PathPattern, int32_t ID, bool DontBlock);
  // How a search walks.
  struct SearchOptions {
    bool includeSubFolders = false;
    bool firstMatchOnly = false;     // ends at the first match, which it answers
    bool searchDirectories = false;  // folders match, not files
    bool dontBlock = false;          // the window system's events go on between entries
    bool folderEvents = false;       // FolderFound for each sub-folder
  };
  // Sub-folders first (deepest first, FolderFound after a folder's contents), then the
  // folder's own matches.
  std::string StartSearchEx(const std::string& Directory, const std::string& Pattern, int32_t ID,
                            const SearchOptions& options);
  // The folder's own matches first, then each sub-folder: FolderFound, then its contents.
  std::string StartSearchExOutToIn(const std::string& Directory, const std::string& Pattern,
                                   int32_t ID, const SearchOptions& options);
  void StopSearch() { stop_ = true; }

  // One entry of a folder as listed.
  struct Entry {
    std::string name;
    bool folder;
    bool link;
  };

 private:
  struct Search;
  std::string Start(const Search& search, const std::string& directory);
  std::string Walk(const Search& search, std::string directory, const std::string& host, int depth);
  std::string Matches(const Search& search, const std::string& directory,
                      const std::vector<Entry>& entries);
  std::string Folders(const Search& search, const std::string& directory, const std::string& host,
                      const std::vector<Entry>& entries, int depth);

  const PathMap& paths_;
  std::function<void()> pumpEvents_;
  bool stop_ = false;
};

}  // namespace velmora
