/*
 * Tests ToolSettings, which reads options from one local-machine registry key through vlmRegistry
 * over a WineRegistry in a temporary folder. It gives built-in defaults when a value is missing,
 * blank or not a whole positive number.
 */
#include "platform/machine/ToolSettings.h"

#include <gtest/gtest.h>

#include "codec/CodePage.h"
#include "platform/registry/HiveKey.h"
#include "platform/registry/WineRegistry.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class ToolSettingsTest : public ::testing::Test {
 protected:
  // Writes a string value as UTF-16LE plus a two-byte terminator. CreateKey must answer 0 even
  // when the key already exists, since Set runs many times in one test.
  void Set(const char* name, const std::string& value) {
    ASSERT_EQ(store_.CreateKey(hkey::LocalMachine, ToolSettings::kKey), 0);
    ASSERT_EQ(store_.SetValue(hkey::LocalMachine, ToolSettings::kKey, name, regType::Sz,
                              CodePage::Utf8ToUtf16Le(value) + "\0\0"s),
              0);
  }

  testing::TempFolder folder_;
  WineRegistry store_{folder_.Path()};
  vlmRegistry registry_{store_};
  ToolSettings settings_{registry_};
};

TEST_F(ToolSettingsTest, BuiltInDefaultsHoldWithoutWritingAnything) {
  EXPECT_EQ(settings_.ServiceServer(), "http://service.velmora.de");
  EXPECT_EQ(settings_.Site('A'), "http://www.velmora.de");
  EXPECT_EQ(settings_.Site('F'), "");
  EXPECT_EQ(settings_.ReportSignatureKey(), "VlmST-01");
  EXPECT_EQ(settings_.DownloadPublicKey(), "");
  EXPECT_EQ(settings_.HTTPTotalTimeOutS(), 600u);
  EXPECT_EQ(settings_.HTTPMaxBodyBytes(), 256u << 20);
  // Reading only defaults leaves the key uncreated, so OpenKey fails.
  EXPECT_NE(store_.OpenKey(hkey::LocalMachine, ToolSettings::kKey), 0);
}

TEST_F(ToolSettingsTest, StoredValuesWinAndEmptyOnesFallBack) {
  Set("ServiceServer", "http://127.0.0.1:8080/");
  Set("SiteC", "http://intranet");
  Set("ReportSignatureKey", "  ");
  Set("DownloadPublicKey", "ab12");
  // The stored address comes back without its trailing slash.
  EXPECT_EQ(settings_.ServiceServer(), "http://127.0.0.1:8080");
  EXPECT_EQ(settings_.Site('C'), "http://intranet");
  EXPECT_EQ(settings_.ReportSignatureKey(), "VlmST-01");
  EXPECT_EQ(settings_.DownloadPublicKey(), "ab12");
}

TEST_F(ToolSettingsTest, LimitsAreWholePositiveNumbers) {
  // Surrounding blanks are allowed; zero, negative, suffixed or empty text falls back to 600.
  const struct {
    const char* text;
    uint64_t seconds;
  } cases[] = {{"120", 120}, {" 30 ", 30}, {"0", 600}, {"-5", 600}, {"12s", 600}, {"", 600}};
  for (const auto& c : cases) {
    Set("HTTPTotalTimeOutS", c.text);
    EXPECT_EQ(settings_.HTTPTotalTimeOutS(), c.seconds) << c.text;
  }
  Set("HTTPMaxBodyBytes", "1048576");
  EXPECT_EQ(settings_.HTTPMaxBodyBytes(), 1048576u);
}

// A request inside a run gets the smaller of the run's limit and the client's.
TEST_F(ToolSettingsTest, TheRunRequestLimit) {
  // Worked through: the default is 15; a run value of 40 alone gives 40; a total of 20 caps it to
  // 20; a run value of 0 falls back to 15, which is below the cap.
  EXPECT_EQ(settings_.RunRequestTimeOutS(), 15u);
  EXPECT_EQ(settings_.RunRequestLimit(), std::chrono::seconds(15));
  Set("RunRequestTimeOutS", "40");
  EXPECT_EQ(settings_.RunRequestLimit(), std::chrono::seconds(40));
  Set("HTTPTotalTimeOutS", "20");
  EXPECT_EQ(settings_.RunRequestLimit(), std::chrono::seconds(20));
  Set("RunRequestTimeOutS", "0");
  EXPECT_EQ(settings_.RunRequestLimit(), std::chrono::seconds(15));
}

}  // namespace
}  // namespace velmora
