/*
 * Checks the two-way translation between drive-letter paths and host paths on a fixture machine
 * whose root holds drive folders and a dosdevices folder of drive links, and checks the
 * case-insensitive wildcard matcher. SetUp lays out a file, a share folder and a D: link before
 * any lookup. Each case is a table row compared with an optional result, where nullopt means the
 * path maps nowhere.
 */
#include "platform/files/PathMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class PathMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mixed-case lookup of SV.EXE needs a real entry to find, and it comes back in its on-disk
    // lower case.
    std::ofstream(root_ + "/drive_c/windows/system32/sv.exe") << "x";
    // The share folder keeps the mixed case Velmora/Daten, which the UNC case expects back
    // although it asks in other case.
    fs::create_directories(root_ + "/dosdevices/unc/fileserver/Velmora/Daten");
    fs::create_directories(machine_.Folder() + "/elsewhere/data");
    // D: points outside root_, so the D: case maps through a link, and the reverse test must turn
    // a host path under the link target back into D:.
    fs::create_directory_symlink(machine_.Folder() + "/elsewhere", root_ + "/dosdevices/d:");
  }

  testing::TestMachine machine_;
  // Bound to the machine's string, so machine_ has to stay declared before root_ and map_.
  const std::string& root_ = machine_.Root();
  // Built before SetUp creates anything. Removing z: later changes the answers, which shows that
  // lookups consult the disk when they are asked.
  PathMap map_{root_};
};

TEST_F(PathMapTest, WindowsPathsToHostPaths) {
  const std::string c = root_ + "/dosdevices/c:";
  const struct {
    const char* windows;
    std::optional<std::string> host;
  } cases[] = {
      {"C:\\windows\\system32", c + "/windows/system32"},
      {"c:\\WINDOWS\\System32\\SV.EXE", c + "/windows/system32/sv.exe"},
      {"C:\\users\\anna\\Temp \\", c + "/users/anna/Temp"},
      {"C:/windows/./system32/../system32", c + "/windows/system32"},
      {"C:\\", c},
      {"C:", c},
      {"C:\\New Folder\\file.txt", c + "/New Folder/file.txt"},
      {"C:\\Windows\\*.dll", c + "/windows/*.dll"},
      {"D:\\DATA", root_ + "/dosdevices/d:/data"},
      {"Z:\\tmp", root_ + "/dosdevices/z:/tmp"},
      {"\\\\FILESERVER\\velmora\\daten\\x.mdb",
       root_ + "/dosdevices/unc/fileserver/Velmora/Daten/x.mdb"},
      {"Q:\\nothing", std::nullopt},
      {"\\\\otherserver\\share\\x", std::nullopt},
      {"\\\\fileserver", std::nullopt},
      {"relative\\path", std::nullopt},
      {"C:relative", std::nullopt},
      {"", std::nullopt},
  };
  // The message names the Windows path of a failing row.
  for (const auto& c : cases) EXPECT_EQ(map_.ToHost(c.windows), c.host) << c.windows;
}

TEST_F(PathMapTest, HostPathsToWindowsPathsThroughTheDeepestDrive) {
  const struct {
    std::string host;
    std::optional<std::string> windows;
  } cases[] = {
      {"/home/u/x", "Z:\\home\\u\\x"},
      {"/", "Z:\\"},
      {root_ + "/drive_c/users/anna", "C:\\users\\anna"},
      {root_ + "/dosdevices/c:/windows", "C:\\windows"},
      {root_ + "/drive_c", "C:\\"},
      {machine_.Folder() + "/elsewhere/data/new.txt", "D:\\data\\new.txt"},
      {"relative/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(map_.ToWindows(c.host), c.windows) << c.host;
}

TEST_F(PathMapTest, WithoutZDriveHostPathsOutsideTheDrivesMapNowhere) {
  // Without the z: link, paths outside every drive have no mapping in either direction.
  fs::remove(root_ + "/dosdevices/z:");
  EXPECT_EQ(map_.ToWindows("/home/u/x"), std::nullopt);
  EXPECT_EQ(map_.ToHost("Z:\\home"), std::nullopt);
}

TEST(PathMapWildcards, WindowsSemantics) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dll", "KR32.DLL", true},
      {"*.dll", "kr32.dllx", false},
      {"sv?.exe", "sv1.exe", true},
      {"sv?.exe", "sv.exe", false},
      {"*.*", "README", true},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"x.mdb", "X.MDB", true},
      {"*abc", "ababc", true},
      {"M?nchen.dll", "München.dll", true},
      {"??.txt", "ü.txt", false},
      {"?.txt", "€.txt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathMap::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace velmora
