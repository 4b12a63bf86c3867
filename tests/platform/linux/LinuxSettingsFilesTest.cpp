/*
 * Checks that LinuxSettingsFiles returns the text of each readable settings file and an empty text
 * for one that is a folder or missing.
 */
#include "platform/linux/LinuxSettingsFiles.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/TempFolder.h"

namespace velmora {
namespace {

TEST(LinuxSettingsFiles, TextsOfTheFilesThatCanBeRead) {
  testing::TempFolder folder;
  const std::string samba = folder.Path() + "/smb.conf";
  std::FILE* file = std::fopen(samba.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("[global]\nworkgroup = BUERO\n", file);
  std::fclose(file);
  // The three paths belong, in this order, to Samba, Kerberos and Sssd, as the assertions below
  // read them.
  const LinuxSettingsFiles settings({samba, folder.Path(), folder.Path() + "/missing.conf"});
  EXPECT_EQ(settings.Text(HostSettingsFiles::Which::Samba), "[global]\nworkgroup = BUERO\n");
  EXPECT_EQ(settings.Text(HostSettingsFiles::Which::Kerberos), "");  // a folder
  // A missing file gives an empty text, the same as the folder does.
  EXPECT_EQ(settings.Text(HostSettingsFiles::Which::Sssd), "");
}

}  // namespace
}  // namespace velmora
