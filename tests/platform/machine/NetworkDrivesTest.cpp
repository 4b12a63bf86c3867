#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/TestMachine.h"
#include "platform/machine/MachineNetworkDrives.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Drives of a test machine: N: leads into the machine's own network paths, S: onto a host
// folder that a (listed) SMB mount holds, C: is local, Q: is no drive.
class NetworkDrivesTest : public ::testing::Test {
 protected:
  NetworkDrivesTest() {
    const fs::path devices = fs::path(machine_.Root()) / "dosdevices";
    fs::create_directories(devices / "unc" / "nas" / "daten");
    fs::create_symlink("unc/nas/daten", devices / "n:");
    fs::create_directories(machine_.Folder() + "/smb/kr");
    machine_.Drive('s', machine_.Folder() + "/smb/kr");
  }

  // The path of a folder of the test's own below Z:.
  std::string ZPath(const std::string& below) const {
    std::string path = "Z:" + machine_.Folder() + below;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  testing::TestMachine machine_;
  MachineNetworkDrives drives_{
      machine_.Root(), [this] {
        return std::vector<NetworkMount>{
            {machine_.Folder() + "/smb", "fileserver", "archiv", "\\2026"}};
      }};
};

TEST_F(NetworkDrivesTest, UniversalNames) {
  const struct {
    std::string path;
    int32_t code;
    std::string name;
  } cases[] = {{"N:\\KR\\db", 0, "\\\\nas\\daten\\KR\\db"},
               {"n:", 0, "\\\\nas\\daten"},
               {"S:\\db", 0, "\\\\fileserver\\archiv\\2026\\kr\\db"},
               {"C:\\KR", netDriveError::kNotConnected, ""},
               // Z: is the host's root: a path of it can still lie on the mounted share.
               {ZPath("/smb/kr/db"), 0, "\\\\fileserver\\archiv\\2026\\kr\\db"},
               {ZPath("/elsewhere"), netDriveError::kNotConnected, ""},
               {"Q:\\KR", netDriveError::kBadDevice, ""}};
  for (const auto& c : cases) {
    std::string name;
    size_t needed = 0;
    const int32_t first = drives_.UniversalName(c.path, 0, name, needed);
    if (c.code != 0) {
      EXPECT_EQ(first, c.code) << c.path;
      continue;
    }
    // An empty buffer asks for the size; one of that size gets the name.
    EXPECT_EQ(first, netDriveError::kMoreData) << c.path;
    EXPECT_EQ(needed, c.name.size() + 1);
    EXPECT_EQ(drives_.UniversalName(c.path, needed, name, needed), 0);
    EXPECT_EQ(name, c.name);
  }
}

}  // namespace
}  // namespace velmora
