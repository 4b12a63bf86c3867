/*
 * Checks that LinuxSamba reports nothing as supported when its net and smbclient tools cannot be
 * found.
 */
#include "platform/linux/LinuxSamba.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LinuxSamba, WithoutItsToolsNothingIsSupported) {
  // The tool paths are passed in as a struct, so the test never depends on the host's Samba.
  const LinuxSamba samba("", {.net = "/nonexistent/net", .client = "/nonexistent/smbclient"});
  EXPECT_FALSE(samba.Installed());
  EXPECT_FALSE(samba.UserShares().has_value());
  EXPECT_FALSE(samba.AddUserShare("x", "/tmp", ""));
  EXPECT_EQ(samba.SendMessage("pc1", "x"), HostSamba::kNotSupported);
  // A bare client name that is not found also gives kNotSupported.
  const LinuxSamba unnamed("", {.client = "no-such-client-velmora"});
  EXPECT_EQ(unnamed.SendMessage("pc1", "x"), HostSamba::kNotSupported);
}

}  // namespace
}  // namespace velmora
