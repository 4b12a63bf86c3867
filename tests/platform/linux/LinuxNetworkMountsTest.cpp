/*
 * Checks how LinuxNetworkMounts::Parse reads a mountinfo style table: only cifs and smb3 entries
 * whose source has the //server/share form become mounts, each with its mount point, server, share
 * and any further path.
 */
#include "platform/linux/LinuxNetworkMounts.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(NetworkMounts, OnlySmbMountsWithTheirShareAndFolder) {
  const std::string table =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "95 29 0:50 / /mnt/nas\\040daten rw,relatime shared:52 - cifs //nas/daten rw,vers=3.0\n"
      "96 29 0:51 / /srv/archiv rw - smb3 //fileserver/archiv/2026/jan rw\n"
      "97 29 0:52 / /mnt/odd rw - cifs nas-without-slashes rw\n"
      "kaputt\n";
  const std::vector<NetworkMount> mounts = LinuxNetworkMounts::Parse(table);
  // The proc line, the source without slashes and the broken line "kaputt" are all dropped,
  // leaving two mounts.
  ASSERT_EQ(mounts.size(), 2u);
  // The escape \040 in the mount point is turned into a space.
  EXPECT_EQ(mounts[0].mountPoint, "/mnt/nas daten");
  EXPECT_EQ(mounts[0].server, "nas");
  EXPECT_EQ(mounts[0].share, "daten");
  EXPECT_EQ(mounts[0].subPath, "");
  EXPECT_EQ(mounts[1].server, "fileserver");
  // Whatever follows the share, /2026/jan, becomes the subPath with backslashes.
  EXPECT_EQ(mounts[1].subPath, "\\2026\\jan");
}

}  // namespace
}  // namespace velmora
