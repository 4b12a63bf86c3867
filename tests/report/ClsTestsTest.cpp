#include "report/clsTests.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include "LocalServer.h"
#include "RawPeer.h"
#include "fixtures/TestMachine.h"
#include "report/ReportText.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

// n equals signs, for writing header lines out.
std::string Eq(size_t n) {
  return std::string(n, '=');
}

class FixedNetwork : public HostNetwork {
 public:
  bool online = true;
  std::vector<NetworkInterface> Interfaces() const override {
    return {{"eth0", true, false, true}};
  }
  // The routing table of /proc/net/route: a default route through eth0 while online.
  std::string Ipv4Routes() const override {
    const std::string title = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n";
    return online ? title + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\n" : title;
  }
  std::string Ipv6Routes() const override { return ""; }
};

class FixedSpooler : public PrintSpooler {
 public:
  std::vector<PrinterRecord> records;
  std::optional<std::vector<PrinterRecord>> EnumPrinters(int level) const override {
    if (level != 2) return std::vector<PrinterRecord>{};
    return records;
  }
};

// A machine, the maker's server on 127.0.0.1 (also site A, D and E) and two more sites on
// 127.0.0.2 and 127.0.0.3; a clock that the test moves.
class ClsTestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.network = &network_;
    host_.spooler = &spooler_;
    host_.proxy = [this] { return proxy_; };
    Setting("ServiceServer", maker_.Url(""));
    Setting("SiteA", maker_.Url("/"));
    Setting("SiteB", siteB_.Url("/"));
    Setting("SiteC", siteC_.Url("/"));
    Setting("SiteD", maker_.Url("/"));
    Setting("SiteE", maker_.Url("/"));
  }

  void Setting(const std::string& name, const std::string& value) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
  }

  // The machine and peers of the test, on the host's clocks.
  clsTests::Services HostServices() { return host_.Tests(); }

  clsTests& Tests() {
    if (!tests_) {
      clsTests::Services services = HostServices();
      services.tick = [this] {
        now_ += step_;
        return now_;
      };
      services.httpClock = [this] {
        return httpClock_ ? httpClock_() : std::chrono::steady_clock::now();
      };
      tests_ = std::make_unique<clsTests>(std::move(services));
      tests_->SetReport(&report_);
    }
    return *tests_;
  }

  std::string Registered(int32_t root, const std::string& key, const std::string& name) {
    vlmRegistry registry(machine_.Registry());
    bool found = false;
    vlmRegistry::Args args;
    args.KeyPath = key;
    args.MainKey = root;
    args.Success = &found;
    const std::string value = registry.Value(name, "", args);
    return found ? value : "<missing>";
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ScriptedUi ui_;
  testing::ServicesRig host_{machine_, ","};
  AppObjects& app_ = host_.App();
  FixedNetwork network_;
  FixedSpooler spooler_;
  ProxyConfig proxy_;
  int64_t now_ = 1000000;
  int64_t step_ = 1;
  vlmHTTP::Clock httpClock_;  // the requests' clock while set
  testing::TempFolder folder_;
  testing::LocalServer maker_{testing::LocalServer::OptionsIn(folder_.Path() + "/a")};
  testing::LocalServer siteB_{testing::LocalServer::OptionsIn(folder_.Path() + "/b"), "127.0.0.2"};
  testing::LocalServer siteC_{testing::LocalServer::OptionsIn(folder_.Path() + "/c"), "127.0.0.3"};
  ReportText report_;
  std::unique_ptr<clsTests> tests_;
};

// ---- single tests ----

TEST_F(ClsTestsTest, RegistryCommands) {
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "QDX-PATH", "C:\\Daten");
  EXPECT_TRUE(Tests().Assume(R"(regread "SOFTWARE\Velmora\Sortiva" "QDX-PATH")", false));
  EXPECT_TRUE(report_.Lines().empty());
  EXPECT_EQ(Tests().LastDescription(), R"(Registry Read SOFTWARE\Velmora\Sortiva\QDX-PATH)");
  EXPECT_FALSE(Tests().Assume(R"(regread "SOFTWARE\Velmora\Sortiva" "Fehlt" hkcu)", false));

  EXPECT_TRUE(Tests().Assume(R"(regwrite "SOFTWARE\Velmora\Test" "Bleibt" "0")", false));
  EXPECT_EQ(Registered(hkey::LocalMachine, "SOFTWARE\\Velmora\\Test", "Bleibt"), "test");
  EXPECT_TRUE(Tests().Assume(R"(regwrite "SOFTWARE\Velmora\Test" "Geht" "1" hkcu)", false));
  EXPECT_EQ(Registered(hkey::CurrentUser, "SOFTWARE\\Velmora\\Test", "Geht"), "<missing>");
  // "ja" is no boolean: the step fails and is logged.
  EXPECT_FALSE(Tests().Assume(R"(regwrite "SOFTWARE\Velmora\Test" "X" "ja")", false));
  EXPECT_EQ(sandbox_.Entries().size(), 1u);

  // An unknown word fails and is still reported; an empty caption takes the description.
  std::string unknown = "Unbekannt";
  EXPECT_FALSE(Tests().Assume("unbekannt 1 2", true, unknown));
  std::string caption;
  EXPECT_TRUE(Tests().Assume(R"(REGREAD "SOFTWARE\Velmora\Sortiva" "QDX-PATH")", true, caption));
  EXPECT_EQ(caption, R"(Registry Read SOFTWARE\Velmora\Sortiva\QDX-PATH)");
  EXPECT_EQ(report_.Lines(),
            (Lines{">>-Unbekannt", R"(ok-Registry Read SOFTWARE\Velmora\Sortiva\QDX-PATH)"}));
}

TEST_F(ClsTestsTest, HttpConditionsAndFailures) {
  const std::string online = maker_.Url("/kr32/post.asp?onlinetest=onlinetest");
  EXPECT_TRUE(Tests().Assume("http \"" + online + "\" \"CONDITION>OK<\"", false));
  EXPECT_EQ(Tests().LastDescription(),
            "HTTP GET " + online.substr(0, 20) + " : <condition>ok</condition>");
  EXPECT_TRUE(Tests().Assume("http \"" + online + "\"", false));
  EXPECT_FALSE(Tests().Assume("http \"" + online + "\" \"fehlt\"", false));
  EXPECT_TRUE(Tests().OnlineServiceAccessible());
  EXPECT_EQ(Tests().LastDescription(), "OnlineService Access-Test");

  maker_.Stop();
  EXPECT_EQ(Tests().HTTP(online), "");
  EXPECT_FALSE(Tests().Assume("http \"" + online + "\"", false));
  EXPECT_FALSE(Tests().Assume("http \"" + online + "\" \"\"", false));
  EXPECT_FALSE(Tests().OnlineServiceAccessible());
}

// A proxy that wants a login: the user is asked through the login dialog with what the client
// holds, and a confirmed login is sent along; the system's own dialog never opens.
TEST_F(ClsTestsTest, AProxyLoginIsAskedThroughTheLoginDialog) {
  const std::string refusal =
      "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"x\"\r\n"
      "Content-Length: 0\r\n\r\n";
  testing::RawPeer proxy({{refusal}});
  proxy_.accessType = ProxyConfig::kProxy;
  proxy_.server = "127.0.0.1:" + std::to_string(proxy.Port());
  ui_.AnswerCredentials(testing::ScriptedUi::Credentials{"hans", "geheim"});
  Tests().HTTP("http://198.18.0.1/");
  ASSERT_GE(ui_.Asked().size(), 1u);
  EXPECT_EQ(ui_.Asked()[0], "Proxy-Authentifikation||");
  const auto requests = proxy.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_NE(requests[1].find("Proxy-Authorization: Basic aGFuczpnZWhlaW0="), std::string::npos)
      << requests[1];
}

TEST_F(ClsTestsTest, PingThisComputer) {
  if (!host_.icmp->Open()) GTEST_SKIP() << "this host grants this process no ICMP socket";
  EXPECT_TRUE(Tests().Assume("ping 127.0.0.1", true));
  EXPECT_EQ(report_.Lines(), Lines{"ok-ping to host 127.0.0.1"});
}

// ---- product tests ----

TEST_F(ClsTestsTest, TheSilentPresenceCheckWritesNothing) {
  EXPECT_FALSE(Tests().Sortiva(false));
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "QDX-PATH", "C:\\Daten");
  machine_.Text(hkey::CurrentUser, "SOFTWARE\\Velmora\\TAV", "SetupFinished", "1");
  EXPECT_TRUE(Tests().Sortiva(false));
  EXPECT_TRUE(Tests().TAV(false));
  EXPECT_FALSE(Tests().Karomat(false));
  EXPECT_FALSE(Tests().Fluvero(false));
  EXPECT_FALSE(Tests().Layoria(false));
  EXPECT_TRUE(report_.Lines().empty());
  EXPECT_EQ(Registered(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "TestKey"), "<missing>");
  EXPECT_EQ(Tests().LastDescription(), "Layoria Test");
}

TEST_F(ClsTestsTest, TheSortivaTestInItsOrder) {
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "QDX-PATH", "C:\\Daten");
  std::string caption;
  EXPECT_TRUE(Tests().Assume("sortiva", true, caption));
  EXPECT_EQ(caption, "Sortiva Test");
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(28) + " Sortiva Additional TESTS " + Eq(28), "", "ok-Reading Sortiva Key",
                   "ok-Writing Sortiva Key", "ok-Online Service Accessible", "ok-Sortiva Test"}));
  EXPECT_EQ(Registered(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "TestKey"), "test");
}

TEST_F(ClsTestsTest, TheOtherProductTests) {
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\QDXPro", "QDX-PATH", "K:\\");
  machine_.Text(hkey::CurrentUser, "SOFTWARE\\Velmora\\Layoria", "ServerSideFileSystem", "1");
  EXPECT_TRUE(Tests().Karomat(true));
  EXPECT_FALSE(Tests().Fluvero(true));
  EXPECT_TRUE(Tests().Layoria(true));
  EXPECT_EQ(report_.Lines(),
            (Lines{"  -Karomat TESTS", "ok-Reading Karomat Key", "ok-Writing Karomat Key",
                   "  -Fluvero TESTS", ">>-Reading Fluvero Key", "ok-Writing Fluvero Key", "",
                   Eq(28) + " Layoria Additional TESTS " + Eq(28), "", "ok-Reading Layoria Key",
                   "ok-Writing Layoria Key"}));
  EXPECT_EQ(Registered(hkey::CurrentUser, "SOFTWARE\\Velmora\\Layoria", "TestKey"), "test");
  EXPECT_EQ(Registered(hkey::LocalMachine, "SOFTWARE\\Velmora Fluvero", "TestKey"), "test");
}

// ---- online and connection tests ----

TEST_F(ClsTestsTest, ACompactRunWritesTheHeaderAndThreeSites) {
  siteC_.Stop();
  Tests().AdditionalOnlineTests(true);
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(28) + " Additional Online TESTS " + Eq(28), "", "ok-127.0.0.1 reachable",
                   "ok-127.0.0.2 reachable", ">>-127.0.0.3 reachable"}));
}

// A listener on 127.0.0.5 whose queue is full: every further connection attempt is dropped, so
// connecting to it times out.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000005);
    socklen_t size = sizeof address;
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    filler_ = socket(AF_INET, SOCK_STREAM, 0);
    connect(filler_, reinterpret_cast<sockaddr*>(&address), size);
  }
  ~FullListener() {
    close(filler_);
    close(listener_);
  }
  std::string Url() const { return "http://127.0.0.5:" + std::to_string(port_) + "/"; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

// A site whose connection timed out once in the run is not asked again by the speed tests:
// their lines say that nothing was measured. The other sites are measured as before. The
// requests to that site see 16 seconds pass per look at the clock: the run's limit of 15 is
// up before the connection is made.
TEST_F(ClsTestsTest, ASiteThatTimedOutIsNotAskedAgain) {
  FullListener full;
  Setting("SiteA", full.Url());
  Setting("CheckConnectionSpeedCount", "2");
  auto fast = std::chrono::steady_clock::now();
  int looks = 0;
  httpClock_ = [&] {
    if (tests_->Http().LastURL().find("127.0.0.5") == std::string::npos) {
      return std::chrono::steady_clock::now();
    }
    ++looks;
    return fast += std::chrono::seconds(16);
  };
  Tests().AdditionalOnlineTests(false);
  const Lines lines = report_.Lines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[3], ">>-127.0.0.5 reachable");
  EXPECT_EQ(lines[6].rfind(">>-Connection Speed By Head : " + full.Url() + " : 0 times in ", 0), 0u)
      << lines[6];
  EXPECT_NE(lines[7].find(" : 2 times in "), std::string::npos) << lines[7];
  EXPECT_EQ(lines[9].rfind(">>-Connection Speed By DL : 0 Bytes in ", 0), 0u) << lines[9];
  // One request only: its start and the first look of libcurl's progress.
  EXPECT_EQ(looks, 2);
}

// Every request of a run has the run's limit; a speed test's requests end with its budget and
// two seconds of grace, or the run's limit where that is shorter. The client's settings are the
// run's again after each speed test.
TEST_F(ClsTestsTest, EachRequestHasTheLimitOfItsTest) {
  const struct {
    const char* runLimit;
    const char* budgetMs;
    std::vector<int64_t> limits;
  } cases[] = {
      {"9", "3000", {9, 5}},
      {"9", "60000", {9}},
      {"", "1", {15, 3}},
  };
  for (const auto& c : cases) {
    tests_.reset();
    report_.Clear();
    Setting("RunRequestTimeOutS", c.runLimit);
    Setting("CheckConnectionSpeedTimeMS", c.budgetMs);
    Setting("CheckConnectionSpeedCount", "1");
    step_ = 0;
    std::vector<int64_t> limits;
    httpClock_ = [&] {
      const int64_t limit = tests_->Http().TotalTimeLimit().count();
      if (limits.empty() || limits.back() != limit) limits.push_back(limit);
      return std::chrono::steady_clock::now();
    };
    Tests().AdditionalOnlineTests(false);
    EXPECT_EQ(limits, c.limits) << c.runLimit << " " << c.budgetMs;
    EXPECT_EQ(Tests().Http().TotalTimeLimit().count(), c.limits.front());
    EXPECT_FALSE(Tests().Http().DownloadEvents());
    // All sites answered: every request was made.
    EXPECT_EQ(report_.Lines().size(), 10u);
  }
}

TEST_F(ClsTestsTest, SpeedSettingsAndTheirDefaults) {
  EXPECT_EQ(Tests().SpeedTimeBudgetMs(), 5000);
  EXPECT_EQ(Tests().SpeedRequestLimit(), 100);
  EXPECT_EQ(
      Registered(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "CheckConnectionSpeedTimeMS"),
      "<missing>");
  tests_.reset();
  Setting("CheckConnectionSpeedTimeMS", "250,4");
  Setting("CheckConnectionSpeedCount", "0");
  EXPECT_EQ(Tests().SpeedTimeBudgetMs(), 250);
  EXPECT_EQ(Tests().SpeedRequestLimit(), 100);

  // Beyond a 32-bit number: logged, and the default used instead of a wrapped budget.
  tests_.reset();
  Setting("CheckConnectionSpeedTimeMS", "2147483648");
  Setting("CheckConnectionSpeedCount", "-3000000000");
  EXPECT_EQ(Tests().SpeedTimeBudgetMs(), 5000);
  EXPECT_EQ(Tests().SpeedRequestLimit(), 100);
  const auto entries = sandbox_.Entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_NE(entries[0].find("Overflow: CheckConnectionSpeedTimeMS is out of range, 5000 is used"),
            std::string::npos)
      << entries[0];
  tests_.reset();
  Setting("CheckConnectionSpeedTimeMS", "2147483647");
  EXPECT_EQ(Tests().SpeedTimeBudgetMs(), 2147483647);
}

// The clock moves one millisecond per reading (the start, one before each request and the one
// that ends the loop, and the end); the limit ends the loop first.
TEST_F(ClsTestsTest, HeadRequestsWithinTheLimits) {
  Setting("CheckConnectionSpeedCount", "3");
  Tests().CheckConnectionSpeedByHead(maker_.Url("/"));
  const std::string site = maker_.Url("/");
  EXPECT_EQ(report_.Lines(), Lines{">>-Connection Speed By Head : " + site +
                                   " : 3 times in 5 ms (about 500,00 results per second)"});

  // No time passes: the divisor is one millisecond more than none.
  report_.Clear();
  step_ = 0;
  Tests().CheckConnectionSpeedByHead(site);
  EXPECT_EQ(report_.Lines(), Lines{">>-Connection Speed By Head : " + site +
                                   " : 3 times in 0 ms (about 3000,00 results per second)"});

  // A budget of 5 ms with 2 ms per reading allows two requests.
  report_.Clear();
  tests_.reset();
  Setting("CheckConnectionSpeedTimeMS", "5");
  Setting("CheckConnectionSpeedCount", "100");
  step_ = 2;
  Tests().CheckConnectionSpeedByHead(site);
  EXPECT_EQ(report_.Lines(), Lines{">>-Connection Speed By Head : " + site +
                                   " : 2 times in 8 ms (about 222,22 results per second)"});

  // A site that refuses every request gives no results, within the same attempts.
  report_.Clear();
  tests_.reset();
  Setting("CheckConnectionSpeedTimeMS", "1000000");
  Setting("CheckConnectionSpeedCount", "3");
  step_ = 1;
  siteC_.Stop();
  const std::string refused = siteC_.Url("/");
  Tests().CheckConnectionSpeedByHead(refused);
  EXPECT_EQ(report_.Lines(), Lines{">>-Connection Speed By Head : " + refused +
                                   " : 0 times in 5 ms (about 0,00 results per second)"});
}

TEST_F(ClsTestsTest, TheDownloadTestAndItsProxyCondition) {
  Setting("CheckConnectionSpeedTimeMS", "1000000");
  Tests().CheckConnectionSpeedByDownloadConditioned();
  ASSERT_EQ(report_.Lines().size(), 1u);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(
      report_.Lines()[0], parts,
      std::regex(
          R"(>>-Connection Speed By DL : (\d+) Bytes in (\d+) ms \(about \d+,\d\d bytes per second\))")))
      << report_.Lines()[0];
  EXPECT_EQ(parts[1], "100000");  // the whole speed-test file

  report_.Clear();
  proxy_.accessType = ProxyConfig::kProxy;
  proxy_.server = "127.0.0.1:9";
  Tests().CheckConnectionSpeedByDownloadConditioned();
  EXPECT_EQ(report_.Lines(),
            Lines{">>-CheckConnectionSpeedByDownload not executed because of Proxy use. Access "
                  "Type Returned = 3"});

  // Forced, the download goes through the proxy all the same.
  report_.Clear();
  Setting("CheckConnectionSpeedByDownloadForce", "1");
  Tests().CheckConnectionSpeedByDownloadConditioned();
  ASSERT_EQ(report_.Lines().size(), 1u);
  EXPECT_EQ(report_.Lines()[0].rfind(">>-Connection Speed By DL : ", 0), 0u) << report_.Lines()[0];

  // Settings that cannot be read say why.
  report_.Clear();
  proxy_ = ProxyConfig();
  proxy_.queryError = 5;
  Tests().CheckConnectionSpeedByDownloadConditioned();
  ASSERT_EQ(report_.Lines().size(), 1u);
  EXPECT_EQ(report_.Lines()[0].rfind(">>-CheckConnectionSpeedByDownload not executed: ", 0), 0u)
      << report_.Lines()[0];
}

// A condition is looked for in the first 4 MiB of an answer; a check that only needs an answer
// keeps 1 MiB of it.
TEST_F(ClsTestsTest, WhatAnAnswerKeeps) {
  const std::string body = std::string(3 << 20, 'x') + "<condition>ok</condition>";
  testing::RawPeer site(
      {{"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
        std::chrono::milliseconds(0)}});
  EXPECT_TRUE(Tests().Assume("http \"" + site.Url("/") + "\" \"<condition>ok\"", false, ""));
  EXPECT_TRUE(Tests().Assume("http \"" + site.Url("/") + "\"", false, ""));
  EXPECT_EQ(Tests().HTTP(site.Url("/")).size(), 1u << 20);
  tests_.reset();
  Setting("RunConditionBodyBytes", "1048576");
  EXPECT_FALSE(Tests().Assume("http \"" + site.Url("/") + "\" \"<condition>ok\"", false, ""));
}

// What the speed tests send: HEAD requests, the first of them a warm-up that is not counted;
// the download asks for the speed-test file with GET.
TEST_F(ClsTestsTest, WhatTheSpeedTestsSend) {
  testing::RawPeer site(
      {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", std::chrono::milliseconds(0)}});
  Setting("SiteA", site.Url("/"));
  Setting("CheckConnectionSpeedCount", "3");
  Tests().CheckConnectionSpeedByHead(site.Url("/"));
  EXPECT_NE(report_.Lines().at(0).find(" : 3 times in "), std::string::npos) << report_.Lines()[0];
  const auto heads = site.Requests();
  ASSERT_EQ(heads.size(), 4u);
  for (const auto& request : heads)
    EXPECT_EQ(request.rfind("HEAD / HTTP/1.0\r\n", 0), 0u) << request;

  Tests().CheckConnectionSpeedByDownload();
  const auto all = site.Requests();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all.back().rfind("GET /DownloadSpeedTest.txt HTTP/1.0\r\n", 0), 0u) << all.back();
}

// Every byte that arrives counts once, whatever character it becomes in the text.
TEST_F(ClsTestsTest, TheDownloadCountsBytes) {
  const std::string body(3000, '\xE4');
  testing::RawPeer site({{"HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + body, {}}});
  Setting("SiteA", site.Url("/"));
  Setting("CheckConnectionSpeedTimeMS", "1000000");
  Tests().CheckConnectionSpeedByDownload();
  ASSERT_EQ(report_.Lines().size(), 1u);
  EXPECT_EQ(report_.Lines()[0].rfind(">>-Connection Speed By DL : 3000 Bytes in ", 0), 0u)
      << report_.Lines()[0];
}

// Past the time budget the download is cancelled with what arrived.
TEST_F(ClsTestsTest, TheDownloadEndsAtTheBudget) {
  Setting("CheckConnectionSpeedTimeMS", "1");
  step_ = 5;
  Tests().CheckConnectionSpeedByDownload();
  ASSERT_EQ(report_.Lines().size(), 1u);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(report_.Lines()[0], parts,
                               std::regex(R"(>>-Connection Speed By DL : (\d+) Bytes in .*)")));
  EXPECT_EQ(parts[1], "1024");  // one chunk, then the budget was over
}

// On the host's own clock too: what arrives after the budget ends the download.
TEST_F(ClsTestsTest, OnTheHostClockTheDownloadEndsAtTheBudget) {
  testing::RawPeer site(
      {{"HTTP/1.0 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(2048, 'x'),
        std::chrono::milliseconds(900)},
       {std::string(2048, 'y'), {}}});
  Setting("SiteA", site.Url("/"));
  Setting("CheckConnectionSpeedTimeMS", "300");
  clsTests tests(HostServices());
  tests.SetReport(&report_);
  tests.CheckConnectionSpeedByDownload();
  ASSERT_EQ(report_.Lines().size(), 1u);
  EXPECT_EQ(report_.Lines()[0].rfind(">>-Connection Speed By DL : 3072 Bytes in ", 0), 0u)
      << report_.Lines()[0];
}

TEST_F(ClsTestsTest, InternetStatusAndNoReportSink) {
  Tests().InternetStatus();
  network_.online = false;
  Tests().InternetStatus();
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(32) + " INTERNET Status " + Eq(32), "",
                                    "ok-Internet connection status: ONLINE", "",
                                    Eq(32) + " INTERNET Status " + Eq(32), "",
                                    ">>-Internet connection status: OFFLINE"}));
  report_.Clear();
  Tests().SetReport(nullptr);
  Tests().InternetStatus();
  Tests().AdditionalOnlineTests(false);
  Tests().CheckConnectionSpeedByHead(maker_.Url("/"));
  EXPECT_TRUE(report_.Lines().empty());
}

// ---- installation tests ----

// The name is padded with "-" or cut to 40 characters, never inside one.
TEST_F(ClsTestsTest, PrinterNamesArePaddedOrCut) {
  PrinterRecord shortName;
  shortName.name = "Büro";
  shortName.portName = "file:///dev/null";
  PrinterRecord longName;
  longName.name = "Drucker im Lager mit einem sehr langen Namen";
  PrinterRecord umlauts;
  umlauts.name = std::string(38, 'x') + "äüö";
  spooler_.records = {shortName, longName, umlauts};
  EXPECT_FALSE(Tests().TestPrinterInfo());
  EXPECT_EQ(report_.Lines(),
            (Lines{"", Eq(30) + " PRINTER Information " + Eq(30), "",
                   "  -Printer :Büro" + std::string(36, '-'), "  -  - Port : file:///dev/null",
                   "  -Printer :Drucker im Lager mit einem sehr langen N",
                   "  -Printer :" + std::string(38, 'x') + "äü"}));
}

// A system file's name is padded or cut to eight characters, never inside one.
TEST_F(ClsTestsTest, SystemFileNamesAreEightCharacters) {
  PeImage pe;
  pe.version = {1, 2, 3, 4};
  machine_.File("windows/system32/Übergrößen.dll", pe.Build());
  machine_.File("windows/system32/ä.dll", pe.Build());
  Tests().AddFileVersionIfExist("C:\\windows\\system32\\Übergrößen.dll");
  Tests().AddFileVersionIfExist("C:\\windows\\system32\\ä.dll");
  ASSERT_EQ(report_.Lines().size(), 2u);
  EXPECT_EQ(report_.Lines()[0].rfind("  -Übergröß : FileVer 0001.0002.0003.0004", 0), 0u)
      << report_.Lines()[0];
  EXPECT_EQ(report_.Lines()[1].rfind("  -ä.dll    : FileVer", 0), 0u) << report_.Lines()[1];
}

TEST_F(ClsTestsTest, SystemFilesThatExistAndTheControlGroups) {
  PeImage pe;
  pe.version = {5, 1, 2600, 0};
  machine_.File("windows/system32/ADVAPI32.DLL", pe.Build());
  machine_.File("windows/system32/GDI32.DLL", PeImage{.withVersion = false}.Build());
  machine_.File("windows/system32/rpcrt5.dll", pe.Build());
  Tests().TestDependencyVersions(false);
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(28) + " System-File-Information " + Eq(28), "",
                                    "  -ADVAPI32 : FileVer 0005.0001.2600.0000 040704E4 ",
                                    "  -GDI32.DL :  No Version Info. ",
                                    "  -rpcrt5.d : FileVer 0005.0001.2600.0000 040704E4 "}));

  report_.Clear();
  app_.LayoriaPresent = true;
  machine_.Text(hkey::ClassesRoot, "TX.TextControl.110\\CLSID", "", "{TX}");
  machine_.Text(hkey::ClassesRoot, "CLSID\\{TX}\\InprocServer32", "",
                "C:\\Programme\\TX\\tx11.ocx");
  machine_.File("Programme/TX/tx11.ocx", pe.Build());
  machine_.File("Programme/TX/TXHelper.dll", pe.Build());
  Tests().TestDependencyVersions(false);
  const Lines tail(report_.Lines().begin() + 6, report_.Lines().end());
  EXPECT_EQ(tail, (Lines{"", Eq(25) + " TXTextControl-File-Information " + Eq(25), "",
                         ">>-used : C:\\Programme\\TX\\tx11.ocx",
                         "  -tx11.ocx : FileVer 0005.0001.2600.0000 040704E4 ",
                         "  -TXHelper : FileVer 0005.0001.2600.0000 040704E4 ", "",
                         Eq(29) + " LEAD-File-Information " + Eq(29), "", ">>-used : "}));
}

TEST_F(ClsTestsTest, InstalledSoftwareSortedWithoutRegardToCase) {
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  machine_.Text(hkey::LocalMachine, uninstall + "\\{1}", "DisplayName", "zeta Werkzeug");
  machine_.Text(hkey::LocalMachine, uninstall + "\\{2}", "DisplayName", "Alpha Büro");
  machine_.Text(hkey::LocalMachine, uninstall + "\\{3}", "Publisher", "ohne Namen");
  machine_.Text(hkey::LocalMachine, uninstall + "\\{4}", "DisplayName", "beta");
  EXPECT_FALSE(Tests().TestInstalledComponents());
  EXPECT_EQ(report_.Lines(), (Lines{"", Eq(30) + " Installed components " + Eq(30), "",
                                    ">>-Alpha Büro", ">>-beta", ">>-zeta Werkzeug"}));
}

TEST_F(ClsTestsTest, RegistryRightsOfTheUser) {
  const bool velmora = Tests().RegWriteAccess("SOFTWARE\\Velmora");
  Tests().CheckNTPermissions();
  ASSERT_EQ(report_.Lines().size(), 4u);
  EXPECT_EQ(report_.Lines()[0],
            (velmora ? "ok-" : ">>-") + std::string("NT Security Write Velmora"));
  EXPECT_EQ(report_.Lines()[1].substr(3), "NT Security Write Classes");
  EXPECT_EQ(report_.Lines()[2].substr(3), "NT Security Write CLSID");
  EXPECT_EQ(report_.Lines()[3].substr(3), "NT Security Write TypeLib");
}

}  // namespace
}  // namespace velmora
