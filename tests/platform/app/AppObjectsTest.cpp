/*
 * Checks that one AppObjects set at a time is the installed, process-wide set, that its helpers
 * use the paths and "," separator it was built with, and that destroying it uninstalls it; also
 * checks modMain::OnlyPath.
 */
#include "platform/app/AppObjects.h"

#include <gtest/gtest.h>

#include "fixtures/TestMachine.h"
#include "platform/files/modMainFiles.h"

namespace velmora {
namespace {

TEST(AppObjects, OneInstalledSetAtATime) {
  EXPECT_EQ(AppObjects::Current(), nullptr);
  // With nothing installed, Get throws instead of returning null.
  EXPECT_THROW(AppObjects::Get(), std::logic_error);
  testing::TestMachine machine;
  {
    AppObjects objects(
        {machine.Registry(), machine.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp", ","});
    AppObjects::Install(&objects);
    EXPECT_EQ(&AppObjects::Get(), &objects);
    EXPECT_EQ(objects.gFileUtility->DefaultPath(), "C:\\Programme\\VelmoraST");
    EXPECT_EQ(objects.gCode->EnCodeB2S("\x01\xAB"), "01AB");
    // 1500 at base 1000 is 1.50 kB, shown with the "," separator.
    EXPECT_EQ(objects.gStrings->FormatBytes(1500, "B", 1000), "1,50 kB");
    EXPECT_FALSE(objects.SortivaPresent || objects.KaromatPresent || objects.FluveroPresent ||
                 objects.TAVPresent || objects.LayoriaPresent);
  }
  // A set that goes away is no longer installed.
  EXPECT_EQ(AppObjects::Current(), nullptr);
}

TEST(modMain, OnlyPath) {
  EXPECT_EQ(modMain::OnlyPath("C:\\Programme\\TX\\tx11.ocx"), "C:\\Programme\\TX");
  // Cutting at the last backslash leaves just the drive; a path with no backslash comes back
  // unchanged.
  EXPECT_EQ(modMain::OnlyPath("C:\\"), "C:");
  EXPECT_EQ(modMain::OnlyPath("tx11.ocx"), "tx11.ocx");
}

}  // namespace
}  // namespace velmora
