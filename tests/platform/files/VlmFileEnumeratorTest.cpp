/*
 * Exercises vlmFileEnumerator, which walks the folders below a drive-letter path and reports
 * matches to the PathFound and FolderFound callbacks. It also takes a pump callback at
 * construction, which is called during the walk and is used here to stop a search. SetUp builds a
 * tree under drive_c with mixed-case names, a dot folder and a link from p/sub back to p. It
 * records each event as "path …" or "folder …" so that the order can be compared. Pattern searches
 * return an empty string and report only through events. A plain name returns its first location
 * and raises no events.
 */
#include "platform/files/vlmFileEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

class FileEnumeratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // d.dll under .hidden never shows up in any expectation, so dot folders are skipped.
    for (const char* file : {"p/a.dll", "p/x.txt", "p/sub/b.dll", "p/sub/x.dll", "p/sub/deep/c.DLL",
                             "p/.hidden/d.dll", "p/zz/x.dll"}) {
      const fs::path path = root_ + "/drive_c/" + file;
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "x";
    }
    // The link p/sub/loop leads back to p. No result ever comes through it, so the walk must not
    // follow it.
    fs::create_directory_symlink(root_ + "/drive_c/p", root_ + "/drive_c/p/sub/loop");
    enumerator_.Events.PathFound = [&](const std::string& path, int32_t id, bool& cancel) {
      EXPECT_EQ(id, 7);
      events_.push_back("path " + path);
      // The empty default of cancelAt_ never equals a reported path, so searches run to the end
      // unless a test sets it.
      cancel = path == cancelAt_;
    };
    enumerator_.Events.FolderFound = [&](const std::string& path, int32_t, bool&) {
      events_.push_back("folder " + path);
    };
  }

  testing::TestMachine machine_;
  const std::string& root_ = machine_.Root();
  const PathMap& paths_ = machine_.Paths();
  // The pump runs inside the search and calls StopSearch on the same enumerator. pumped_ only
  // counts up from 1, so the default of -1 never stops anything.
  vlmFileEnumerator enumerator_{paths_, [this] {
                                  ++pumped_;
                                  if (pumped_ == stopAfterPumps_) enumerator_.StopSearch();
                                }};
  Paths events_;
  std::string cancelAt_;
  int pumped_ = 0;
  int stopAfterPumps_ = -1;
};

// The order is deepest first: sub\deep before sub's own files, then zz, and p's own a.dll last.
// Paths keep the pattern's prefix casing (C:\P) and the on-disk casing of names.
TEST_F(FileEnumeratorTest, PatternsReportEveryMatchDeepestFirst) {
  EXPECT_EQ(enumerator_.StartSearch("C:\\P\\*.dll", 7, false), "");
  EXPECT_EQ(events_,
            (Paths{"path C:\\P\\sub\\deep\\c.DLL", "path C:\\P\\sub\\b.dll",
                   "path C:\\P\\sub\\x.dll", "path C:\\P\\zz\\x.dll", "path C:\\P\\a.dll"}));
}

TEST_F(FileEnumeratorTest, APlainNameReturnsItsFirstLocation) {
  // X.DLL is not in p itself. It is found as x.dll in sub, which is walked before zz.
  EXPECT_EQ(enumerator_.StartSearch("C:\\p\\X.DLL", 7, false), "C:\\p\\sub\\x.dll");
  EXPECT_EQ(enumerator_.StartSearch("C:\\p\\a.dll", 7, false), "C:\\p\\a.dll");
  EXPECT_EQ(enumerator_.StartSearch("C:\\p\\none.dll", 7, false), "");
  EXPECT_EQ(enumerator_.StartSearch("Q:\\p\\a.dll", 7, false), "");
  EXPECT_TRUE(events_.empty());
}

// A folder 256 levels below the start is searched, one deeper is not.
TEST_F(FileEnumeratorTest, TheWalkEndsAt256Levels) {
  // 300 nested levels, each holding one file. Only the first 256 are expected, and the list is
  // reversed to match the deepest-first order.
  std::string folder = root_ + "/drive_c/tief";
  fs::create_directory(folder);
  std::string windows = "C:\\tief";
  std::vector<std::string> found;
  for (int level = 1; level <= 300; ++level) {
    folder += "/d";
    windows += "\\d";
    fs::create_directory(folder);
    std::ofstream(folder + "/f" + std::to_string(level) + ".dll") << "x";
    if (level <= 256) found.push_back("path " + windows + "\\f" + std::to_string(level) + ".dll");
  }
  std::reverse(found.begin(), found.end());
  EXPECT_EQ(enumerator_.StartSearch("C:\\tief\\*.dll", 7, false), "");
  EXPECT_EQ(events_, found);
  // substr(5) removes the "path " prefix from the deepest expected event.
  EXPECT_EQ(enumerator_.StartSearch("C:\\tief\\f256.dll", 7, false), found.front().substr(5));
  EXPECT_EQ(enumerator_.StartSearch("C:\\tief\\f257.dll", 7, false), "");
}

TEST_F(FileEnumeratorTest, CancelEndsTheWholeSearch) {
  cancelAt_ = "C:\\p\\sub\\b.dll";
  enumerator_.StartSearch("C:\\p\\*.dll", 7, false);
  // Cancelling on the second event ends everything: the files in zz and a.dll are never reported.
  EXPECT_EQ(events_, (Paths{"path C:\\p\\sub\\deep\\c.DLL", "path C:\\p\\sub\\b.dll"}));
}

TEST_F(FileEnumeratorTest, BothOrdersWithFolderEvents) {
  enumerator_.StartSearchEx("C:\\p\\sub", "*.dll", 7,
                            {.includeSubFolders = true, .folderEvents = true});
  // In-to-out reports a folder's contents before the folder event. Out-to-in reports the folder's
  // own files, then the folder event, then the folder's contents. A trailing backslash on the
  // start folder is accepted.
  EXPECT_EQ(events_, (Paths{"path C:\\p\\sub\\deep\\c.DLL", "folder C:\\p\\sub\\deep",
                            "path C:\\p\\sub\\b.dll", "path C:\\p\\sub\\x.dll"}));
  events_.clear();
  enumerator_.StartSearchExOutToIn("C:\\p\\sub\\", "*.dll", 7,
                                   {.includeSubFolders = true, .folderEvents = true});
  EXPECT_EQ(events_, (Paths{"path C:\\p\\sub\\b.dll", "path C:\\p\\sub\\x.dll",
                            "folder C:\\p\\sub\\deep", "path C:\\p\\sub\\deep\\c.DLL"}));
}

TEST_F(FileEnumeratorTest, DirectoriesAndStoppingWhileYielding) {
  // With searchDirectories only the folder sub matches "s*". Files are not reported.
  enumerator_.StartSearchEx("C:\\p", "s*", 7, {.searchDirectories = true});
  EXPECT_EQ(events_, (Paths{"path C:\\p\\sub"}));
  events_.clear();
  // The stop comes on the second pump, so the yielding search reports only its first match.
  stopAfterPumps_ = 2;
  enumerator_.StartSearch("C:\\p\\*.dll", 7, true);
  EXPECT_EQ(events_, (Paths{"path C:\\p\\sub\\deep\\c.DLL"}));
}

}  // namespace
}  // namespace velmora
