/*
 * Tests how ProxyConfig chooses a proxy from an explicit setting, from host variables and from the
 * machine's browser settings in the registry, then vlmHTTP's proxy login against a real proxy that
 * demands one. vlmHTTP asks its ProxyConfig source again for each request, so a test can change
 * machineProxy_ between requests. The login tests drive two handlers: ProxyLogIn may answer and
 * suppress the dialog, and otherwise a ScriptedUi answers.
 */
#include <gtest/gtest.h>

#include <map>

#include "LocalServer.h"
#include "SquidProxy.h"
#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "net/ProxyConfig.h"
#include "net/vlmHTTP.h"
#include "platform/machine/Machine.h"
#include "platform/registry/HiveKey.h"
#include "platform/registry/WineRegistry.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

ProxyConfig::Variables From(std::map<std::string, std::string> variables) {
  // The map is captured by value, so the lookup stays valid after From returns; unset names give
  // an empty string.
  return [variables](const char* name) {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
  };
}

TEST(ProxyConfig, ChoosesTheProxyForPlainHttpAndHonoursTheBypassList) {
  const struct {
    int32_t accessType;
    const char* server;
    const char* bypass;
    const char* host;
    const char* proxy;
  } cases[] = {
      {3, "proxy:3128", "", "www.velmora.de", "proxy:3128"},
      {3, "http=p1:80;https=p2:443", "", "www.velmora.de", "p1:80"},
      {3, "HTTP=p1:80", "", "www.velmora.de", "p1:80"},
      {3, "https=p2:443;ftp=p3:21", "", "www.velmora.de", ""},
      {3, "p:1", "*.intern.de;<local>", "a.intern.de", ""},
      {3, "p:1", "*.intern.de;<local>", "fileserver", ""},
      {3, "p:1", "*.intern.de; <local>", "www.velmora.de", "p:1"},
      {3, "p:1", "192.168.*", "192.168.1.5", ""},
      {3, "p:1", "192.168.*", "10.0.0.1", "p:1"},
      {1, "p:1", "", "www.velmora.de", ""},
  };
  // With accessType 3 a bare host:port serves every protocol, a list picks its http entry whatever
  // its case, and a list without one gives no proxy; bypass entries may be wildcards, <local>
  // matches dotless names such as fileserver, a space after ';' is skipped, and accessType 1 gives
  // no proxy.
  for (const auto& c : cases) {
    ProxyConfig config;
    config.accessType = c.accessType;
    config.server = c.server;
    config.bypass = c.bypass;
    EXPECT_EQ(config.ProxyFor(c.host), c.proxy) << c.server << " / " << c.bypass << " / " << c.host;
  }
}

TEST(ProxyConfig, HostVariablesNameTheProxyAndDomainsThatBypassIt) {
  const ProxyConfig config = ProxyConfig::FromEnvironment(
      From({{"http_proxy", "http://p:3128"}, {"no_proxy", "localhost, .intern.de"}}));
  EXPECT_EQ(config.accessType, ProxyConfig::kProxy);
  EXPECT_EQ(config.ProxyFor("www.velmora.de"), "http://p:3128");
  // A leading dot in no_proxy matches the domain itself and every subdomain, and entries may be
  // separated by a comma and spaces.
  for (const char* host : {"localhost", "intern.de", "a.b.intern.de"}) {
    EXPECT_EQ(config.ProxyFor(host), "") << host;
  }
  EXPECT_EQ(ProxyConfig::FromEnvironment(From({{"HTTP_PROXY", "q:8080"}})).ProxyFor("h"), "q:8080");
  EXPECT_EQ(
      ProxyConfig::FromEnvironment(From({{"http_proxy", "q:1"}, {"no_proxy", "*"}})).ProxyFor("h"),
      "");
  EXPECT_EQ(ProxyConfig::FromEnvironment(From({})).accessType, ProxyConfig::kDirect);
}

class MachineProxyTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

  // Every test starts with the settings key present but empty.
  void SetUp() override { ASSERT_EQ(registry_.CreateKey(hkey::CurrentUser, kKey), 0); }

  void SetText(const char* name, const std::string& value) {
    // Text values are stored as UTF-16LE with a two-byte NUL terminator.
    ASSERT_EQ(registry_.SetValue(hkey::CurrentUser, kKey, name, regType::Sz,
                                 CodePage::Utf8ToUtf16Le(value) + "\0\0"s),
              0);
  }
  void SetNumber(const char* name, uint32_t value) {
    Bytes data(4, '\0');
    // Little-endian, so 1 becomes the bytes 01 00 00 00.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    ASSERT_EQ(registry_.SetValue(hkey::CurrentUser, kKey, name, regType::Dword, data), 0);
  }

  testing::TestMachine machine_;
  // These references depend on machine_ being declared first, so that it is built before them.
  const std::string& root_ = machine_.Root();
  WineRegistry& registry_ = machine_.Registry();
  const ProxyConfig::Variables variables_ = From({{"http_proxy", "env:1"}});
};

TEST_F(MachineProxyTest, EnabledBrowserSettingsWinOverTheHostVariables) {
  SetNumber("ProxyEnable", 1);
  SetText("ProxyServer", "http=firma:8080;https=firma:8443");
  SetText("ProxyOverride", "<local>");
  const ProxyConfig config = ProxyConfig::FromMachine(registry_, variables_);
  EXPECT_EQ(config.accessType, ProxyConfig::kProxy);
  EXPECT_EQ(config.queryError, 0);
  EXPECT_EQ(config.ProxyFor("www.velmora.de"), "firma:8080");
  // <local> bypasses fileserver because the name has no dot.
  EXPECT_EQ(config.ProxyFor("fileserver"), "");
}

TEST_F(MachineProxyTest, DisabledOrMissingBrowserSettingsLeaveItToTheHostVariables) {
  EXPECT_EQ(ProxyConfig::FromMachine(registry_, variables_).ProxyFor("h"), "env:1");
  SetText("ProxyServer", "firma:8080");
  SetNumber("ProxyEnable", 0);
  // A ProxyServer on its own, with ProxyEnable 0, is ignored.
  EXPECT_EQ(ProxyConfig::FromMachine(registry_, variables_).ProxyFor("h"), "env:1");
  EXPECT_EQ(ProxyConfig::FromMachine(registry_, From({})).accessType, ProxyConfig::kDirect);
}

// Requests through a real squid that wants the login hotline / geheim.
class ProxyLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http_.Events.Error = [this](int32_t& number, std::string&) { errors_.push_back(number); };
    http_.Events.ProxyLogIn = [this](std::string& user, std::string& password,
                                     bool& cancelDisplay) {
      // Each prompt takes the next scripted answer and suppresses the dialog; once no answers are
      // left it changes nothing, so the user interface is asked instead.
      ++prompts_;
      if (answers_.empty()) return;
      user = answers_.front().user;
      password = answers_.front().password;
      cancelDisplay = true;
      answers_.erase(answers_.begin());
    };
  }
  std::string OnlineTest() {
    return http_.HTTPGET(server_.Url("/kr32/post.asp?onlinetest=onlinetest"));
  }

  testing::TestMachine machine_;
  // server_ uses machine_'s folder and http_ captures this to read machineProxy_, so both must
  // stay declared after what they use.
  testing::LocalServer server_{testing::LocalServer::OptionsIn(machine_.Folder())};
  testing::SquidProxy squid_{"hotline", "geheim"};
  ProxyConfig machineProxy_;  // the machine's settings, direct until a test sets them
  vlmHTTP http_{"", [this] { return machineProxy_; }};
  std::vector<testing::ScriptedUi::Credentials> answers_;
  int prompts_ = 0;
  std::vector<int32_t> errors_;
};

TEST_F(ProxyLoginTest, ThreeRefusalsGiveTwoPromptsThreeSendsAndError3) {
  http_.SetProxyServer(squid_.Address());
  answers_ = {{"hotline", "falsch"}, {"hotline", "auch falsch"}, {"hotline", "geheim"}};
  // The first request goes out without a login and each refusal prompts once; after two prompts,
  // the third refusal ends the request with error 3 and a 407, so the last answer is never used.
  EXPECT_EQ(OnlineTest().find("<condition>ok"), std::string::npos);
  EXPECT_EQ(prompts_, 2);
  EXPECT_EQ(squid_.LoggedRequests(3), 3);
  EXPECT_EQ(errors_, std::vector<int32_t>{3});
  EXPECT_EQ(http_.LastResponseCode(), 407);
}

TEST_F(ProxyLoginTest, TheRightLoginAtTheSecondPromptGoesThrough) {
  http_.SetProxyServer(squid_.Address());
  answers_ = {{"hotline", "falsch"}, {"hotline", "geheim"}};
  EXPECT_EQ(OnlineTest(), "<condition>ok</condition>");
  EXPECT_EQ(prompts_, 2);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(http_.LastResponseCode(), 200);
}

TEST_F(ProxyLoginTest, AnEmptyAnswerLeavesTheLoginToTheUserInterface) {
  http_.SetProxyServer(squid_.Address());
  testing::ScriptedUi ui;
  ui.AnswerCredentials(testing::ScriptedUi::Credentials{"hotline", "geheim"});
  EXPECT_EQ(OnlineTest(), "<condition>ok</condition>");
  // The handler has no answers, so it leaves cancelDisplay false and the dialog, asked exactly
  // once, supplies the login.
  EXPECT_EQ(ui.Asked(), std::vector<std::string>{"Proxy-Authentifikation||"});
}

TEST_F(ProxyLoginTest, ACancelledPromptWithoutStoredLoginEndsTheRequest) {
  http_.SetProxyServer(squid_.Address());
  testing::ScriptedUi ui;
  ui.AnswerCredentials(std::nullopt);
  // Cancelling the dialog sends no further request and raises no error event.
  OnlineTest();
  EXPECT_EQ(ui.Asked().size(), 1u);
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(squid_.LoggedRequests(1), 1);
  EXPECT_EQ(http_.LastResponseCode(), 407);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ProxyLoginTest, AHandlerThatSuppressesTheDialogIsTheOnlyOneAsked) {
  http_.SetProxyServer(squid_.Address());
  http_.Events.ProxyLogIn = [this](std::string&, std::string&, bool& cancelDisplay) {
    ++prompts_;
    cancelDisplay = true;
  };
  testing::ScriptedUi ui;
  // Setting cancelDisplay without giving a login ends the request at 407, and the dialog is never
  // shown.
  OnlineTest();
  EXPECT_TRUE(ui.Asked().empty());
  EXPECT_EQ(prompts_, 1);
  EXPECT_EQ(http_.LastResponseCode(), 407);
}

TEST_F(ProxyLoginTest, PreconfiguredAccessFollowsTheMachineSettings) {
  ProxyConfig& config = machineProxy_;
  config.accessType = ProxyConfig::kProxy;
  config.server = "http=" + squid_.Address();
  http_.SetProxyUser("hotline");
  http_.SetProxyPWD("geheim");
  // The stored login goes with the first request, so the proxy logs only one.
  EXPECT_EQ(OnlineTest(), "<condition>ok</condition>");
  EXPECT_EQ(squid_.LoggedRequests(1), 1);
  std::string errorText;
  int32_t accessType = 0;
  EXPECT_TRUE(http_.ProxyServerIsUsed(errorText, accessType));
  EXPECT_EQ(accessType, 3);
  EXPECT_EQ(errorText, "");

  // Without a login squid would refuse, so an answer shows the request went direct.
  config.bypass = "127.0.0.1";
  http_.SetProxyUser("");
  http_.SetProxyPWD("");
  EXPECT_EQ(OnlineTest(), "<condition>ok</condition>");
  EXPECT_EQ(prompts_, 0);

  config = ProxyConfig{};
  EXPECT_FALSE(http_.ProxyServerIsUsed(errorText, accessType));
  EXPECT_EQ(accessType, 1);
  // A nonzero query error makes ProxyServerIsUsed report access type -1 and an error text built
  // from that error.
  config.queryError = 5;
  EXPECT_FALSE(http_.ProxyServerIsUsed(errorText, accessType));
  EXPECT_EQ(accessType, -1);
  EXPECT_EQ(errorText,
            "InternetQueryOption(0, 38, mInternetProxyInfo, 4096) failed. GetLastError = 5");
}

}  // namespace
}  // namespace velmora
