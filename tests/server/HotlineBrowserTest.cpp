#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "HotlineRig.h"
#include "TestCertificate.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace velmora::testing {
namespace {

// The hotline in a real headless Chromium, driven through its WebDriver by a script. The test
// process moves into a network namespace of its own first (with only loopback), so that the
// browser, its driver and the servers reach nothing else.
class HotlineBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (unshare(CLONE_NEWNET) != 0) {
      GTEST_SKIP() << "this host does not let the test make a network namespace";
    }
    ASSERT_EQ(std::system("ip link set lo up"), 0);
    for (const char* program : {"/usr/bin/chromium", "/usr/bin/chromedriver"}) {
      ASSERT_TRUE(std::filesystem::exists(program)) << program << " is missing: run ./test";
    }
  }

  TempFolder folder_;
};

// Log in (after a wrong password), find a report by its customer number, open it, jump to a
// section, see the screenshot, download an HTML file, have a form without its token refused,
// log out; no script of a submission ever runs.
TEST_F(HotlineBrowserTest, AHotlineMemberReadsTheSubmissions) {
  const auto pair = TestCertificate::Make();
  const server::HttpDaemon::Tls tls{pair.certificate, pair.key};
  HotlineRig rig(folder_.Path() + "/data", {}, &tls);
  const int64_t report = rig.Report(
      "\r\n=================================== Karomat ===================================\r\n"
      "\r\nok-Datenbank : offen\r\n>>-<script>alert('Bericht')</script>\r\n"
      "\r\n=================================== Sortiva ===================================\r\n"
      "\r\n  -Größe : 12\r\n");
  rig.Report("ein anderer Kunde", "8150");
  const int64_t screen = rig.File("vlmScreen.bmp", HotlineRig::Bitmap(64, 48));
  const int64_t html = rig.File(
      "seite.html",
      "<html><head><title>pwned</title></head><body><script>alert('Datei')</script></body></html>");
  ASSERT_GT(report, 0);
  ASSERT_GT(screen, 0);
  ASSERT_GT(html, 0);
  std::filesystem::create_directories(folder_.Path() + "/downloads");

  ChildProcess::Options options;
  options.output = folder_.Path() + "/browser.log";
  options.environment["HOME"] = folder_.Path();
  ChildProcess browser(
      {"/usr/bin/python3", HOTLINE_BROWSER_SCRIPT,
       "https://127.0.0.1:" + std::to_string(rig.SitePort()), HotlineRig::kAccount,
       HotlineRig::kPassword, std::to_string(report), std::to_string(screen), std::to_string(html),
       folder_.Path() + "/downloads", folder_.Path() + "/profile", pair.publicKeyDigest},
      options);
  const auto ended = browser.Wait(std::chrono::seconds(240));
  EXPECT_EQ(ended, 0) << ReadFile(options.output);
  const std::string log = ReadFile(options.output);
  EXPECT_NE(log.find("passed: the logout ends the session"), std::string::npos) << log;
}

}  // namespace
}  // namespace velmora::testing
