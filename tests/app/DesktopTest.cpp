// The tool on a real desktop (an X server with a window manager), used from outside as a user
// uses it: keys, clicks, the window manager's close button, and what the screen then shows.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "LocalServer.h"
#include "RawPeer.h"
#include "SquidProxy.h"
#include "codec/DownloadSignature.h"
#include "codec/Ed25519.h"
#include "fixtures/ProductFixture.h"
#include "fixtures/TestMachine.h"
#include "maintenance/clsWindowSpy.h"
#include "platform/host/Twips.h"
#include "support/ChildProcess.h"
#include "support/LoopbackListener.h"
#include "support/RealHost.h"
#include "support/TempFolder.h"
#include "support/XDesktop.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::XDesktop;

constexpr const char* kMainTitle = "^Velmora Service Tool$";
constexpr const char* kBoxTitle = "^VelmoraST$";
constexpr const char* kConfirmTitle = "^Bildschirmfoto senden$";

// The tool on a test machine whose maker's server answers on loopback.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.Ready()) GTEST_SKIP() << "no desktop: " << desktop_.Reason();
    Setting("ServiceServer", server_.Url(""));
    Sites(server_.Url("/"));
    Setting("CheckConnectionSpeedTimeMS", "300");
    Setting("CheckConnectionSpeedCount", "5");
  }

  void TearDown() override { desktop_.ShowFailure(Log()); }

  void Setting(const std::string& name, const std::string& value) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
  }

  void Sites(const std::string& url) {
    for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) Setting(site, url);
  }

  std::string Log() const { return folder_.Path() + "/program.log"; }

  // The host path of the file of that name somewhere in the machine root; "" when none.
  std::string FoundInMachine(const std::string& name) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.Root())) {
      if (entry.path().filename() == name) return entry.path().string();
    }
    return "";
  }

  // A value of the product-management product as the program left it on disk.
  std::optional<std::string> Stored(const std::string& key, const std::string& name) {
    return machine_.Read(hkey::LocalMachine, key, name);
  }

  // A click at a place of a window's layout, given in twips from its inside's top left.
  void ClickAt(const std::string& window, int leftTwips, int topTwips) {
    const XDesktop::Rect inside = desktop_.Geometry(window);
    desktop_.Click(inside.x + TwipsToPixels(leftTwips), inside.y + TwipsToPixels(topTwips));
    // Apart by more than the double-click time, as separate clicks of a user are.
    std::this_thread::sleep_for(600ms);
  }

  // Starts the tool and waits for its main window.
  // `session`: the desktop session type the program is told it runs in.
  void Start(const std::string& session = "x11") {
    testing::ChildProcess::Options options;
    options.environment = {{"DISPLAY", desktop_.Display()},
                           {"WINEPREFIX", machine_.Root()},
                           {"HOME", folder_.Path()},
                           {"XDG_RUNTIME_DIR", folder_.Path()},
                           {"XDG_SESSION_TYPE", session}};
    options.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "http_proxy", "no_proxy"};
    options.output = Log();
    program_ =
        std::make_unique<testing::ChildProcess>(std::vector<std::string>{VELMORA_ST}, options);
    const auto main = desktop_.FindWindow(kMainTitle, 20s);
    ASSERT_TRUE(main) << testing::ReadFile(Log());
    main_ = *main;
  }

  // The program's visible window that is neither the main window nor a box: the report.
  std::optional<std::string> ReportWindow(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      std::istringstream ids(desktop_.Run("xdotool search --onlyvisible --pid " +
                                          std::to_string(program_->Pid()) + " --name ."));
      for (std::string id; ids >> id;) {
        if (id != main_ && desktop_.Title(id) != "VelmoraST") return id;
      }
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return {};
  }

  // "Senden" in the report window: the box that answers (painted) and its text, as copied.
  std::optional<std::pair<std::string, std::string>> Send(const std::string& report) {
    desktop_.Keys(report, "alt+e");
    const auto box = desktop_.FindWindow(kBoxTitle, 20s);
    if (!box) return std::nullopt;
    std::this_thread::sleep_for(500ms);
    ExpectPainted(*box);
    desktop_.Keys(*box, "ctrl+c");
    return std::pair{*box, desktop_.Run("xclip -o -selection clipboard")};
  }

  // A run shows each new line in the window's title; the last section ends it.
  void WaitForTheRunToEnd(const std::string& report) {
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (desktop_.Title(report).find("Installed components") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << desktop_.Title(report);
      std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(1s);
  }

  // The window's inside shows something other than black.
  void ExpectPainted(const std::string& window) {
    const XDesktop::Rect area = desktop_.Geometry(window);
    ASSERT_GT(area.width, 0);
    EXPECT_GT(desktop_.Brightness(area), 0.3) << desktop_.Title(window);
  }

  // The frame of the window at the top left corner of the screen.
  void ExpectAtTopLeft(const std::string& window) {
    const XDesktop::Rect inside = desktop_.Geometry(window);
    const XDesktop::Frame frame = desktop_.FrameExtents(window);
    EXPECT_EQ(inside.x - frame.left, 0);
    EXPECT_EQ(inside.y - frame.top, 0);
  }

  XDesktop desktop_;
  testing::TempFolder folder_;
  testing::TestMachine machine_;
  testing::LocalServer server_{[this] {
    auto options = testing::LocalServer::OptionsIn(folder_.Path());
    options.downloadsFolder = folder_.Path() + "/downloads";
    return options;
  }()};
  std::unique_ptr<testing::ChildProcess> program_;
  std::string main_;
};

// Every window of the tool on this display, each text measured where it is painted; the
// pictures are what the screen shows.
TEST_F(DesktopTest, EveryTextFitsOnTheRealDisplay) {
  const std::string pictures = folder_.Path() + "/screens";
  testing::ChildProcess::Options options;
  options.environment = {{"DISPLAY", desktop_.Display()}, {"XDG_RUNTIME_DIR", folder_.Path()}};
  options.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  options.output = folder_.Path() + "/screens.log";
  testing::ChildProcess screens({SCREENS, pictures}, options);
  EXPECT_EQ(screens.Wait(60s), 0) << testing::ReadFile(options.output);
  EXPECT_TRUE(std::filesystem::exists(pictures + "/formMain.png"));
}

// Test, then Senden: the report window at its place and owned by the main window, the
// server's answer on the screen, and the submission it names stored.
TEST_F(DesktopTest, TestThenSendShowsTheAnswer) {
  Start();
  ExpectAtTopLeft(main_);
  desktop_.Keys(main_, "alt+t");
  const auto report = ReportWindow(20s);
  ASSERT_TRUE(report);
  EXPECT_EQ(desktop_.Owner(*report), main_);
  ExpectAtTopLeft(*report);
  WaitForTheRunToEnd(*report);

  const auto sent = Send(*report);
  ASSERT_TRUE(sent);
  const auto& [box, copied] = *sent;
  std::smatch number;
  ASSERT_TRUE(std::regex_search(
      copied, number, std::regex(R"(Ihr Protokoll wurde unter der Nummer ([0-9]+) gespeichert)")))
      << copied;
  const std::string stored =
      testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), std::stoll(number[1])));
  EXPECT_NE(stored.find("Test Report"), std::string::npos);
  desktop_.Keys(box, "Return");

  // "Beenden" ends the program, its report window still open.
  desktop_.Keys(main_, "alt+b");
  EXPECT_EQ(program_->Wait(10s), 0);
}

// Senden to a server that is gone: the box says why and offers to save; Escape closes it, and the
// report stays in the temporary folder.
TEST_F(DesktopTest, AFailedSendSaysWhyAndKeepsTheReport) {
  Setting("ServiceServer",
          "http://127.0.0.1:" + std::to_string(testing::LoopbackListener::FreePort()));
  Start();
  desktop_.Keys(main_, "alt+t");
  const auto report = ReportWindow(20s);
  ASSERT_TRUE(report);
  WaitForTheRunToEnd(*report);
  const auto sent = Send(*report);
  ASSERT_TRUE(sent);
  const auto& [box, copied] = *sent;
  EXPECT_NE(copied.find("Das Protokoll konnte nicht an den Velmora-Server gesendet werden: "
                        "keine Verbindung zum Server"),
            std::string::npos)
      << copied;
  std::smatch kept;
  ASSERT_TRUE(std::regex_search(copied, kept, std::regex(R"(Es liegt in (C:\\[^\r\n]*\.log)\.)")))
      << copied;
  desktop_.Keys(box, "Escape");
  EXPECT_TRUE(desktop_.Gone(box, 10s));
  const auto host = machine_.Paths().ToHost(kept[1].str());
  ASSERT_TRUE(host);
  EXPECT_NE(testing::ReadFile(*host).find("Test Report"), std::string::npos);
  desktop_.Keys(main_, "alt+b");
  EXPECT_EQ(program_->Wait(10s), 0);
}

// Closing the report window during a run, by key and by the title bar: the program lives on
// and the main window answers; "Beenden" during a run ends the program.
TEST_F(DesktopTest, ClosingTheReportWindowDuringARun) {
  testing::RawPeer slow({{"", 1000ms}, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 0ms}});
  Sites(slow.Url("/"));
  Start();

  const auto closeBy = [&](const std::function<void(const std::string&)>& close) {
    desktop_.Keys(main_, "alt+t");
    const auto report = ReportWindow(20s);
    ASSERT_TRUE(report);
    std::this_thread::sleep_for(1500ms);
    close(*report);
    // The window goes once the run has finished its current step, which waits for the sites.
    EXPECT_TRUE(desktop_.Gone(*report, 60s));
    EXPECT_FALSE(program_->Wait(3s)) << testing::ReadFile(Log());
  };
  closeBy([&](const std::string& report) { desktop_.Keys(report, "Escape"); });
  closeBy([&](const std::string& report) { desktop_.CloseByTitleBar(report); });

  desktop_.Keys(main_, "alt+t");
  ASSERT_TRUE(ReportWindow(20s));
  std::this_thread::sleep_for(1500ms);
  desktop_.Keys(main_, "alt+b");
  EXPECT_EQ(program_->Wait(60s), 0) << testing::ReadFile(Log());
}

// The proxy asks for a login during the run: the dialog is on the screen and what the user
// types there reaches the proxy.
TEST_F(DesktopTest, TheProxyLoginDialog) {
  testing::SquidProxy squid("hotline", "geheim");
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  machine_.Dword(hkey::CurrentUser, settings, "ProxyEnable", 1);
  machine_.Text(hkey::CurrentUser, settings, "ProxyServer", squid.Address());
  Start();
  desktop_.Keys(main_, "alt+t");
  const auto dialog = desktop_.FindWindow("^Proxy-Authentifikation$", 60s);
  ASSERT_TRUE(dialog) << testing::ReadFile(Log());
  std::this_thread::sleep_for(500ms);
  ExpectPainted(*dialog);
  desktop_.Run("xdotool windowactivate --sync " + *dialog +
               " type --delay 20 hotline && xdotool key Tab && xdotool type --delay 20 geheim "
               "&& xdotool key Return");
  EXPECT_GT(squid.LoggedRequests(1, "hotline"), 0);
}

// SVData: the question, then the folder picker on the screen, and the folder typed into it
// becomes the product's data folder.
TEST_F(DesktopTest, TheFolderPicker) {
  testing::ProductFixture(machine_).Sortiva();
  std::filesystem::create_directories(machine_.Host("Neu"));
  Start();
  desktop_.Keys(main_, "alt+d");
  const auto question = desktop_.FindWindow(kBoxTitle, 20s);
  ASSERT_TRUE(question);
  desktop_.Keys(*question, "Return");
  const auto picker = desktop_.FindWindow("^Bitte geben Sie den neuen Pfad", 20s);
  ASSERT_TRUE(picker);
  std::this_thread::sleep_for(500ms);
  ExpectPainted(*picker);
  desktop_.Run("xdotool windowactivate --sync " + *picker + " type --delay 10 \"" +
               machine_.Host("Neu") + "\" && xdotool key Return");
  const auto done = desktop_.FindWindow(kBoxTitle, 20s);
  ASSERT_TRUE(done);
  desktop_.Keys(*done, "Return");
  EXPECT_NE(
      testing::ReadFile(machine_.Root() + "/system.reg").find(R"("Data-Path"="C:\\Neu\\SVDATA")"),
      std::string::npos);
}

// The print settings: a grey box clicked twice ends unchecked, one clicked once checked, the
// option clicked; OK writes exactly that.
TEST_F(DesktopTest, ThePrintSettingsDialog) {
  testing::ProductFixture(machine_).Sortiva();
  const std::string key = "SOFTWARE\\Velmora\\Sortiva";
  machine_.Text(hkey::LocalMachine, key, "Win98PrintFix", "1");
  Start();
  desktop_.Keys(main_, "alt+k");
  const auto dialog = desktop_.FindWindow("^Print Parameters$", 20s);
  ASSERT_TRUE(dialog) << testing::ReadFile(Log());
  EXPECT_EQ(desktop_.Owner(*dialog), main_);
  std::this_thread::sleep_for(500ms);
  ExpectPainted(*dialog);
  // Each box and option is clicked on its mark, at the left of its place.
  ClickAt(*dialog, 210, 262);
  ClickAt(*dialog, 210, 262);
  ClickAt(*dialog, 210, 562);
  ClickAt(*dialog, 90 + 240, 1380 + 990 + 97);
  ClickAt(*dialog, 3330 + 800, 2280 + 200);
  EXPECT_TRUE(desktop_.Gone(*dialog, 10s));
  EXPECT_EQ(Stored(key, "UseTXPrinting"), "0");
  EXPECT_EQ(Stored(key, "UseRTFPrinting"), "1");
  EXPECT_EQ(Stored(key, "Win98PrintFix"), "1");
  EXPECT_EQ(Stored(key, "LegacyTemplatePreview"), "");
  EXPECT_EQ(Stored(key + "\\qdxCellEdH", "PrintAlternativeDC"), "3");
}

// Enter in the print settings is "&OK": the settings are written as shown, none emptied.
TEST_F(DesktopTest, EnterInThePrintSettingsIsOk) {
  testing::ProductFixture(machine_).Sortiva();
  const std::string key = "SOFTWARE\\Velmora\\Sortiva";
  machine_.Text(hkey::LocalMachine, key, "Win98PrintFix", "1");
  machine_.Text(hkey::LocalMachine, key + "\\qdxCellEdH", "PrintAlternativeDC", "3");
  Start();
  desktop_.Keys(main_, "alt+k");
  const auto dialog = desktop_.FindWindow("^Print Parameters$", 20s);
  ASSERT_TRUE(dialog) << testing::ReadFile(Log());
  std::this_thread::sleep_for(500ms);
  desktop_.Keys(*dialog, "Return");
  EXPECT_TRUE(desktop_.Gone(*dialog, 10s));
  EXPECT_EQ(Stored(key, "Win98PrintFix"), "1");
  EXPECT_EQ(Stored(key + "\\qdxCellEdH", "PrintAlternativeDC"), "3");
}

// The terminal-server mode: centred on the main window; chosen by key and confirmed with
// Enter, then a choice cancelled by mouse writes nothing.
TEST_F(DesktopTest, TheTerminalServerDialog) {
  const std::string key = "SOFTWARE\\Velmora\\Sortiva";
  const std::string title = "^Terminal-Service - Konfiguration$";
  Start();
  desktop_.Keys(main_, "alt+e");
  auto dialog = desktop_.FindWindow(title, 20s);
  ASSERT_TRUE(dialog) << testing::ReadFile(Log());
  EXPECT_EQ(desktop_.Owner(*dialog), main_);
  std::this_thread::sleep_for(500ms);
  ExpectPainted(*dialog);
  const XDesktop::Rect owner = desktop_.Geometry(main_);
  const XDesktop::Rect shown = desktop_.Geometry(*dialog);
  EXPECT_NEAR(shown.x + shown.width / 2, owner.x + owner.width / 2, 4);
  EXPECT_NEAR(shown.y + shown.height / 2, owner.y + owner.height / 2, 16);
  desktop_.Keys(*dialog, "alt+k");
  // A mnemonic clicks its button after a short animation.
  std::this_thread::sleep_for(500ms);
  desktop_.Keys(*dialog, "Return");
  EXPECT_TRUE(desktop_.Gone(*dialog, 10s));
  EXPECT_EQ(Stored(key, "CID per User"), "1");

  desktop_.Keys(main_, "alt+e");
  dialog = desktop_.FindWindow(title, 20s);
  ASSERT_TRUE(dialog);
  std::this_thread::sleep_for(500ms);
  ClickAt(*dialog, 120 + 300, 180 + 930 + 112);
  ClickAt(*dialog, 2250 + 577, 1920 + 157);
  EXPECT_TRUE(desktop_.Gone(*dialog, 10s));
  EXPECT_EQ(Stored(key, "CID per User"), "1");
}

// Fernwartung: the demo module, signed on the server, is fetched, started and shows its window;
// the file it keeps while it runs names its process, which the test ends.
TEST_F(DesktopTest, TheRemoteMaintenanceModule) {
  const std::string downloads = folder_.Path() + "/downloads";
  std::filesystem::create_directories(downloads);
  const std::string module = testing::ReadFile(VELMORA_REMOTE);
  const auto keys = Ed25519::Generate();
  std::ofstream(downloads + "/remoteaccess.exe", std::ios::binary) << module;
  std::ofstream(downloads + "/remoteaccess.exe.sig", std::ios::binary)
      << *DownloadSignature::Sign(keys->privateKeyHex, "remoteaccess.exe", module);
  Setting("DownloadPublicKey", keys->publicKeyHex);
  Start();
  desktop_.Keys(main_, "alt+f");
  const auto box = desktop_.FindWindow(kBoxTitle, 30s);
  ASSERT_TRUE(box) << testing::ReadFile(Log());
  const auto window = desktop_.FindWindow("^Velmora Fernwartung$", 20s);
  ASSERT_TRUE(window);
  std::this_thread::sleep_for(500ms);
  ExpectPainted(*window);
  desktop_.Keys(*box, "ctrl+c");
  EXPECT_NE(desktop_.Run("xclip -o -selection clipboard").find("Ferwartungs-Modul wurde gestartet"),
            std::string::npos);
  desktop_.Keys(*box, "Return");
  const std::string marker = FoundInMachine("VelmoraRemote.started");
  ASSERT_FALSE(marker.empty());
  const pid_t started = std::stoi(testing::ReadFile(marker));
  EXPECT_EQ(kill(started, SIGTERM), 0);
}

// Screenshot: the picture shows the screen without the tool's main window, as a 24-bit bitmap
// of the whole screen, and the server stores the file as it was posted.
TEST_F(DesktopTest, TheScreenshotShowsTheScreenWithoutTheTool) {
  // Known colours at the top left, where the main window will cover them.
  const std::string known = folder_.Path() + "/known.png";
  ASSERT_EQ(std::system(("convert -size 300x300 xc:#FF0000 '" + known + "'").c_str()), 0);
  const auto shown = desktop_.Start({"display", "-title", "Bekannt", "-geometry", "+0+0", known});
  const auto picture = desktop_.FindWindow("^Bekannt$", 20s);
  ASSERT_TRUE(picture);
  Start();
  const XDesktop::Rect covered = desktop_.Geometry(*picture);
  const XDesktop::Rect main = desktop_.Geometry(main_);
  // The picture is shown before it leaves: "Abbrechen" (Escape) sends nothing and keeps nothing.
  desktop_.Keys(main_, "alt+s");
  auto confirm = desktop_.FindWindow(kConfirmTitle, 30s);
  ASSERT_TRUE(confirm) << testing::ReadFile(Log());
  desktop_.Keys(*confirm, "Escape");
  ASSERT_TRUE(desktop_.Gone(*confirm, 10s));
  EXPECT_FALSE(desktop_.FindWindow(kBoxTitle, 1s));
  EXPECT_TRUE(FoundInMachine("vlmScreen.bmp").empty());
  EXPECT_FALSE(std::filesystem::exists(testing::LocalServer::StoredFile(folder_.Path(), 1)));
  // "Senden" (Enter) posts it.
  desktop_.Keys(main_, "alt+s");
  confirm = desktop_.FindWindow(kConfirmTitle, 30s);
  ASSERT_TRUE(confirm) << testing::ReadFile(Log());
  desktop_.Keys(*confirm, "Return");
  const auto box = desktop_.FindWindow(kBoxTitle, 30s);
  ASSERT_TRUE(box) << testing::ReadFile(Log());
  desktop_.Keys(*box, "ctrl+c");
  const std::string copied = desktop_.Run("xclip -o -selection clipboard");
  desktop_.Keys(*box, "Return");
  std::smatch number;
  ASSERT_TRUE(std::regex_search(copied, number,
                                std::regex(R"(Screen-Shot<< wurde unter der Nummer ([0-9]+))")))
      << copied;
  const std::string stored =
      testing::LocalServer::StoredFile(folder_.Path(), std::stoll(number[1]));
  EXPECT_TRUE(stored.ends_with("vlmScreen.bmp")) << stored;
  const std::string bitmap = testing::ReadFile(stored);
  ASSERT_GT(bitmap.size(), 54u);
  // Once it arrived (and its box was closed), the picture is gone from the machine.
  for (int i = 0; i < 200 && !FoundInMachine("vlmScreen.bmp").empty(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(FoundInMachine("vlmScreen.bmp").empty());
  const auto at = [&](size_t offset, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bitmap[offset + i])) << (8 * i);
    }
    return value;
  };
  EXPECT_EQ(bitmap.substr(0, 2), "BM");
  EXPECT_EQ(at(2, 4), bitmap.size());
  EXPECT_EQ(at(10, 4), 54u);
  EXPECT_EQ(at(14, 4), 40u);
  const uint32_t width = at(18, 4);
  const uint32_t height = at(22, 4);
  EXPECT_EQ(width, 1280u);
  EXPECT_EQ(height, 900u);
  EXPECT_EQ(at(26, 2), 1u);
  EXPECT_EQ(at(28, 2), 24u);
  EXPECT_EQ(at(30, 4), 0u);
  // Rows from the bottom up, each padded to four bytes; a pixel is blue, green, red.
  const auto pixel = [&](int x, int y) {
    const size_t stride = (width * 3 + 3) / 4 * 4;
    return at(54 + (height - 1 - static_cast<uint32_t>(y)) * stride + static_cast<size_t>(x) * 3,
              3);
  };
  EXPECT_EQ(pixel(covered.x + covered.width / 2, covered.y + covered.height / 2), 0xFF0000u);
  // Where the main window covers the known colours, the picture shows them.
  const int x = std::max(main.x, covered.x) + 20;
  const int y = std::max(main.y, covered.y) + 20;
  ASSERT_LT(x, std::min(main.x + main.width, covered.x + covered.width));
  ASSERT_LT(y, std::min(main.y + main.height, covered.y + covered.height));
  EXPECT_EQ(pixel(x, y), 0xFF0000u);
  EXPECT_TRUE(desktop_.Visible(main_));
}

// The desktop's windows from the top of the stack, on a real X server with a window manager
// and on a bare one; the downloads browser minimised where a window manager does it.
TEST(DesktopWindows, TitleSearchAndMinimise) {
  for (const bool manager : {true, false}) {
    XDesktop desktop(manager);
    if (!desktop.Ready()) GTEST_SKIP() << desktop.Reason();
    const auto older = desktop.Start({"xlogo", "-title", "Velmora Downloads - Alt"});
    ASSERT_TRUE(desktop.FindWindow("^Velmora Downloads - Alt$", 20s));
    const auto newer = desktop.Start({"xlogo", "-title", "Velmora Downloads - Browser"});
    const auto browser = desktop.FindWindow("^Velmora Downloads - Browser$", 20s);
    ASSERT_TRUE(browser);
    const auto windows = testing::RealHost::Desktop(desktop.Display());
    clsWindowSpy spy(windows.get());
    uint32_t handle = 0;
    EXPECT_FALSE(spy.FindApplicationByTitleWithWildCard("*Nirgends*", handle));
    ASSERT_TRUE(spy.FindApplicationByTitleWithWildCard("*Velmora Downloads*", handle));
    EXPECT_EQ(desktop.Title(std::to_string(handle)), "Velmora Downloads - Browser") << manager;
    EXPECT_TRUE(windows->Viewable(handle));
    EXPECT_TRUE(windows->ScreenPicturesPossible());
    if (!manager) continue;
    EXPECT_TRUE(windows->Minimise(handle));
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (windows->Viewable(handle) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_FALSE(windows->Viewable(handle));
    EXPECT_TRUE(desktop.FindWindow("^Velmora Downloads - Alt$", 1s));
  }
}

// In a Wayland session a picture of the screen would be black: the user is told, nothing is
// posted.
TEST_F(DesktopTest, NoScreenshotInAWaylandSession) {
  Start("wayland");
  desktop_.Keys(main_, "alt+s");
  const auto box = desktop_.FindWindow(kBoxTitle, 30s);
  ASSERT_TRUE(box) << testing::ReadFile(Log());
  desktop_.Keys(*box, "ctrl+c");
  EXPECT_NE(desktop_.Run("xclip -o -selection clipboard")
                .find("Ein Bildschirmfoto ist auf diesem System nicht möglich."),
            std::string::npos);
  desktop_.Keys(*box, "Return");
  EXPECT_TRUE(desktop_.Visible(main_));
  EXPECT_FALSE(std::filesystem::exists(testing::LocalServer::StoredFile(folder_.Path(), 1)));
}

// At start-up the downloads browser is minimised before the first picture; other windows stay.
TEST_F(DesktopTest, TheDownloadsBrowserIsMinimisedAtStartUp) {
  const auto other = desktop_.Start({"xlogo", "-title", "Brief - Editor"});
  const auto browser = desktop_.Start({"xlogo", "-title", "Velmora Downloads - Browser"});
  const auto browserWindow = desktop_.FindWindow("^Velmora Downloads - Browser$", 20s);
  ASSERT_TRUE(browserWindow);
  ASSERT_TRUE(desktop_.FindWindow("^Brief - Editor$", 20s));
  Start();
  EXPECT_TRUE(desktop_.Gone(*browserWindow, 10s));
  EXPECT_TRUE(desktop_.FindWindow("^Brief - Editor$", 1s));
}

}  // namespace
}  // namespace velmora
