/*
 * Tests clsWindowSpy's wildcard search over window titles, and ScreenShot's handling of the
 * desktop: before the start-up picture it minimises the downloads browser, and where no picture
 * can be taken it posts nothing. ListedDesktop stands in for the host desktop: it returns a fixed
 * window list, topmost first, and records each minimise request. ScreenShot is built from the
 * ServicesRig submission and a desktop, which may be null.
 */
#include "maintenance/ScreenShot.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "LocalServer.h"
#include "fixtures/TestMachine.h"
#include "maintenance/clsWindowSpy.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

// A desktop of listed windows, the topmost first, that records what it was asked to do.
class ListedDesktop : public HostDesktop {
 public:
  // The order of the list is the top-to-bottom order in which the spy searches.
  std::vector<Window> TopLevelWindows() override { return windows; }
  bool Minimise(uint32_t window) override {
    minimised.push_back(window);
    return true;
  }
  bool Viewable(uint32_t) override { return false; }
  bool ScreenPicturesPossible() override { return true; }

  std::vector<Window> windows;
  std::vector<uint32_t> minimised;
};

TEST(WindowSpy, TheFirstMatchFromTheTop) {
  ListedDesktop desktop;
  // The title is 261 characters long. Its first 255 characters are 254 x's and a 'V', so
  // "*Velmora" cannot match it, while "[!A-Z]*" matches it first because 'x' is not an upper-case
  // letter.
  const std::string longTitle = std::string(254, 'x') + "Velmora";
  desktop.windows = {{11, "Editor - Brief.txt"},
                     {12, "Velmora Downloads - Browser"},
                     {13, "Velmora Downloads - Browser 2"},
                     {14, longTitle},
                     {15, "Ä Velmora 7"}};
  clsWindowSpy spy(&desktop);
  // Windows 12 and 13 both match the first pattern, but the one higher up wins. The lower-case
  // pattern finds nothing because matching keeps case. In the title "Ä Velmora 7", "?" takes the
  // single character "Ä" and "#" takes the digit 7.
  const std::pair<const char*, uint32_t> cases[] = {
      {"*Velmora Downloads*", 12}, {"*velmora downloads*", 0},
      {"Editor - *.txt", 11},      {"*Velmora", 0},  // only the title's first 255 characters count
      {"? Velmora #", 15},         {"[!A-Z]*", 14}};
  for (const auto& [pattern, expected] : cases) {
    uint32_t handle = 0;
    // The return value says whether a window was found. The handle is written only on a match and
    // otherwise stays 0 here.
    EXPECT_EQ(spy.FindApplicationByTitleWithWildCard(pattern, handle), expected != 0) << pattern;
    EXPECT_EQ(handle, expected) << pattern;
    if (expected) {
      EXPECT_EQ(spy.Handle(), expected);
    }
  }
  uint32_t handle = 0;
  // Without a desktop there are no windows, so even "*" finds nothing.
  EXPECT_FALSE(clsWindowSpy(nullptr).FindApplicationByTitleWithWildCard("*", handle));
}

class ScreenShotTest : public ::testing::Test {
 protected:
  ScreenShotTest() {
    // A post would go to the loopback server and land in folder_, where the picture test looks for
    // it.
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "ServiceServer",
                  server_.Url(""));
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_, ","};
  testing::TempFolder folder_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  testing::ScriptedUi ui_;
  ListedDesktop desktop_;
};

// The browser of the downloads goes out of the way before the start-up picture; nothing else
// is touched.
TEST_F(ScreenShotTest, AtStartUpTheDownloadsBrowserIsMinimised) {
  // Only the browser titled "Velmora Downloads" is minimised; the editor above it in the list is
  // left alone.
  desktop_.windows = {{21, "Brief - Editor"}, {22, "Velmora Downloads - Browser"}};
  ScreenShot({host_.Submission(), &desktop_}).PreallocateScreenShot();
  EXPECT_EQ(desktop_.minimised, std::vector<uint32_t>{22});
  desktop_.windows = {{21, "Brief - Editor"}};
  desktop_.minimised.clear();
  // With no downloads browser on the desktop, no window is minimised at all.
  ScreenShot({host_.Submission(), &desktop_}).PreallocateScreenShot();
  EXPECT_TRUE(desktop_.minimised.empty());
}

// Where the window system takes no pictures (here Qt's offscreen platform) the user is told,
// the window stays, and nothing is posted.
TEST_F(ScreenShotTest, NoPictureNoPost) {
  QWidget window;
  window.show();
  // The listed desktop and a null desktop must behave alike: each one yields no picture, tells the
  // user once, and leaves the window shown, hence the two identical messages.
  for (HostDesktop* desktop : {static_cast<HostDesktop*>(&desktop_), (HostDesktop*)nullptr}) {
    ScreenShot shot({host_.Submission(), desktop});
    shot.PreallocateScreenShot();
    EXPECT_FALSE(shot.HasPicture());
    shot.SendScreen(true, window);
    EXPECT_TRUE(window.isVisible());
  }
  EXPECT_EQ(ui_.Messages(),
            (std::vector<std::string>{
                "VelmoraST|Ein Bildschirmfoto ist auf diesem System nicht möglich.",
                "VelmoraST|Ein Bildschirmfoto ist auf diesem System nicht möglich."}));
  // StoredFile(…, 1) is where the server would keep the first upload, so its absence shows that
  // nothing was posted.
  EXPECT_FALSE(std::filesystem::exists(testing::LocalServer::StoredFile(folder_.Path(), 1)));
}

}  // namespace
}  // namespace velmora
