// The demo machine end to end: scripts/demo in a network namespace of its own with only
// loopback, the tool on a real desktop, every command of the main window clicked and its
// effect checked where it lands (the machine's registry and key security, the server's store,
// the started module).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "LocalServer.h"
#include "codec/CodePage.h"
#include "platform/files/HostFileSystem.h"
#include "platform/host/Twips.h"
#include "platform/registry/WineRegistry.h"
#include "platform/registry/vlmRegistry.h"
#include "platform/security/AccessCheck.h"
#include "platform/security/SecurityStore.h"
#include "platform/security/Sid.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/XDesktop.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::XDesktop;

constexpr const char* kMainTitle = "^Velmora Service Tool$";
constexpr const char* kBoxTitle = "^VelmoraST$";
constexpr const char* kSortiva = "SOFTWARE\\Velmora\\Sortiva";
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kUserData =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";

// The rows of the main window on the demo machine, where every command is shown.
enum Row {
  kTest,
  kCompactTest,
  kScreenshot,
  kRemoteAccess,
  kProxyLocal,
  kDataDirectory,
  kDataDirectoryCheck,
  kRemoveSetup,
  kProxyUserKR,
  kProxyUserSV,
  kProxyUserFV,
  kSortivaRights,
  kPrintSettings,
  kPrinterCache,
  kTAVSetupFinished,
  kLoginReset,
  kInstallerData,
  kTerminalServer,
};

// The main window's list, in twips of the window's inside: its place and size, the rows' pitch
// and the button's middle within a row; the scroll bar at its right shows at most the rows
// from the twelfth on together.
constexpr int kListLeft = 120 + 150;
constexpr int kListTop = 240 + 300;
constexpr int kListWidth = 5355;
constexpr int kListHeight = 4485;
constexpr int kPitch = 615 + 30;
constexpr int kButtonX = 5355 - 285 - 30 - 1485 / 2;
constexpr int kButtonY = 615 / 2;
constexpr int kLastScroll = 12;

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.Ready()) GTEST_SKIP() << "no desktop: " << desktop_.Reason();
    if (std::system("unshare --net ip link set lo up >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "this host does not let the test make a network namespace";
    }
  }

  void TearDown() override { desktop_.ShowFailure(Log()); }

  std::string Demo() const { return folder_.Path() + "/demo"; }
  std::string Machine() const { return Demo() + "/machine"; }
  std::string Log() const { return folder_.Path() + "/demo.log"; }

  // scripts/demo with its arguments in a network namespace that has only loopback.
  std::unique_ptr<testing::ChildProcess> RunDemo(const std::vector<std::string>& arguments) {
    testing::ChildProcess::Options options;
    options.environment = {{"DISPLAY", desktop_.Display()},     {"DEMO_ROOT", Demo()},
                           {"VELMORA_BIN", VELMORA_BIN},        {"HOME", folder_.Path()},
                           {"XDG_RUNTIME_DIR", folder_.Path()}, {"XDG_SESSION_TYPE", "x11"}};
    options.unset = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "http_proxy",
                     "no_proxy",        "WINEPREFIX",      "CUPS_SERVER"};
    options.output = Log();
    std::vector<std::string> command = {
        "unshare", "--net", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"", DEMO_SCRIPT};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<testing::ChildProcess>(command, options);
  }

  // The tool on the demo machine, its main window on the screen.
  void Start() {
    demo_ = RunDemo({});
    const auto main = desktop_.FindWindow(kMainTitle, 60s);
    ASSERT_TRUE(main) << testing::ReadFile(Log());
    main_ = *main;
    registry_ = std::make_unique<WineRegistry>(Machine());
    std::this_thread::sleep_for(500ms);
  }

  // Clicks the command's button, the list scrolled with its scroll bar's arrows so that the
  // row is in view.
  void Command(Row row) {
    const XDesktop::Rect inside = desktop_.Geometry(main_);
    const int left = inside.x + TwipsToPixels(kListLeft);
    const int top = inside.y + TwipsToPixels(kListTop);
    const int bar = left + TwipsToPixels(kListWidth - 140);
    const int scroll = std::min(static_cast<int>(row), kLastScroll);
    for (; scroll_ < scroll; ++scroll_) desktop_.Click(bar, top + TwipsToPixels(kListHeight) - 5);
    for (; scroll_ > scroll; --scroll_) desktop_.Click(bar, top + 5);
    desktop_.Click(left + TwipsToPixels(kButtonX),
                   top + TwipsToPixels((row - scroll) * kPitch + kButtonY));
  }

  // The tool's next message box titled `title` (one not seen yet) and its text, copied the
  // way a user copies it.
  std::pair<std::string, std::string> NextBox(const std::string& title = kBoxTitle) {
    const auto found = desktop_.FindWindow(title, 60s, seen_);
    if (!found) {
      ADD_FAILURE() << "no box " << title << "\n" << testing::ReadFile(Log());
      return {};
    }
    const std::string box = *found;
    seen_.insert(box);
    std::this_thread::sleep_for(400ms);
    // Emptied first, so that the text read is this box's.
    // xclip stays to hold the selection: its output must not keep Run reading.
    desktop_.Run("xclip -selection clipboard -i /dev/null >/dev/null 2>&1");
    std::string text;
    for (int i = 0; i < 50 && text.empty(); ++i) {
      desktop_.Keys(box, "ctrl+c");
      text = desktop_.Run("xclip -o -selection clipboard");
      if (text.empty()) std::this_thread::sleep_for(100ms);
    }
    return {box, text};
  }

  // The next box answered with `keys`; its text.
  std::string Answer(const std::string& keys, const std::string& title = kBoxTitle) {
    const auto [box, text] = NextBox(title);
    if (!box.empty()) desktop_.Keys(box, keys);
    return text;
  }

  // The submission number in the server's answer that a box shows.
  static int64_t Posted(const std::string& text, const std::string& label) {
    std::smatch number;
    if (!std::regex_search(text, number, std::regex(label + R"( unter der Nummer ([0-9]+))"))) {
      return -1;
    }
    return std::stoll(number[1]);
  }

  std::string Stored(int64_t number) const {
    return testing::ReadFile(testing::LocalServer::StoredFile(Demo() + "/server", number));
  }

  // A value as the tool reads it, from the hive on disk now; nothing when it is missing.
  std::optional<std::string> Value(int32_t root, const std::string& key, const std::string& name) {
    vlmRegistry registry(*registry_);
    bool found = false;
    const std::string value =
        registry.Value(name, "", {.KeyPath = key, .MainKey = root, .Success = &found});
    if (!found) return std::nullopt;
    return value;
  }
  bool KeyExists(const std::string& key) {
    return registry_->OpenKey(hkey::LocalMachine, key) == 0;
  }

  XDesktop desktop_;
  testing::TempFolder folder_;
  std::unique_ptr<testing::ChildProcess> demo_;
  std::unique_ptr<WineRegistry> registry_;
  std::string main_;
  std::set<std::string> seen_;
  int scroll_ = 0;
};

// Test and the compact test: each fills its report window to the last section; "Senden" posts
// the report, which the server keeps with every product's block.
TEST_F(DemoTest, TheTestsArePosted) {
  Start();
  std::set<std::string> reports;
  for (const Row row : {kTest, kCompactTest}) {
    Command(row);
    // The report window, the one besides the main window; its title follows the run.
    reports.insert(main_);
    const auto shown = desktop_.FindWindow(".", 10s, reports);
    ASSERT_TRUE(shown) << testing::ReadFile(Log());
    const std::string report = *shown;
    const auto end = std::chrono::steady_clock::now() + 120s;
    // The run's last line is the last installed component.
    while (desktop_.Title(report).find("Velmora Sortiva") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << desktop_.Title(report);
      std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(1s);
    desktop_.Keys(report, "alt+e");
    const int64_t number = Posted(Answer("Return"), "Ihr Protokoll wurde");
    ASSERT_GT(number, 0);
    const std::string stored = Stored(number);
    for (const char* line :
         {"Sortiva-INFORMATION", "TAV-INFORMATION", "Layoria-INFORMATION",
          "Karomat DBs functional =", "  -====> OK <==== (", "Fluvero-INFORMATION",
          ">>-used : C:\\Programme\\TAV\\bin\\TX\\tx11.ocx", ">>-Karomat 14"}) {
      EXPECT_NE(stored.find(line), std::string::npos) << line;
    }
    // The demo's own scheduler, which it starts as root.
    if (geteuid() == 0) {
      EXPECT_NE(stored.find("-Printer :Buero-Laser"), std::string::npos);
    }
    reports.insert(report);
    desktop_.Keys(report, "Escape");
    ASSERT_TRUE(desktop_.Gone(report, 10s));
  }
}

// Screenshot and installer data: the files arrive at the server as the tool wrote them.
TEST_F(DemoTest, TheScreenshotAndTheInstallerDataArePosted) {
  Start();
  Command(kScreenshot);
  const auto confirm = desktop_.FindWindow("^Bildschirmfoto senden$", 30s);
  ASSERT_TRUE(confirm) << testing::ReadFile(Log());
  desktop_.Keys(*confirm, "Return");
  const int64_t picture = Posted(Answer("Return"), "Screen-Shot<< wurde");
  ASSERT_GT(picture, 0);
  EXPECT_EQ(Stored(picture).substr(0, 2), "BM");
  EXPECT_EQ(Stored(picture).size(), 54u + 1280u * 3u * 900u);

  Command(kInstallerData);
  const int64_t data = Posted(Answer("Return"), "Installations-Intermationen<< wurde");
  ASSERT_GT(data, 0);
  const std::string text = CodePage::AnsiToUtf8(Stored(data));
  EXPECT_NE(text.find("KEY:S-1-5-18\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- DATA:Velmora Sortiva\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- DATA:Karomat 14\r\n"), std::string::npos) << text;
}

// Fernwartung: the signed module is fetched from the demo server and started; the test ends it.
TEST_F(DemoTest, TheRemoteMaintenanceModuleRuns) {
  Start();
  Command(kRemoteAccess);
  const auto window = desktop_.FindWindow("^Velmora Fernwartung$", 30s);
  ASSERT_TRUE(window) << testing::ReadFile(Log());
  EXPECT_NE(Answer("Return").find("Ferwartungs-Modul wurde gestartet"), std::string::npos);
  std::string found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Machine())) {
    if (entry.path().filename() == "VelmoraRemote.started") found = entry.path().string();
  }
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(kill(std::stoi(testing::ReadFile(found)), SIGTERM), 0);
}

// The proxy repairs: the bypass for local addresses, and each product's stored proxy login
// emptied while its proxy stays.
TEST_F(DemoTest, TheProxyRepairs) {
  Start();
  Command(kProxyLocal);
  Answer("Return");
  Answer("Return");
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  EXPECT_NE(Value(hkey::CurrentUser, settings, "ProxyOverride").value_or("").find("<local>"),
            std::string::npos);
  const std::pair<Row, const char*> products[] = {{kProxyUserKR, "SOFTWARE\\QDXPro"},
                                                  {kProxyUserSV, kSortiva},
                                                  {kProxyUserFV, "SOFTWARE\\Velmora Fluvero"}};
  for (const auto& [row, key] : products) {
    Command(row);
    Answer("Return");
    EXPECT_NE(Answer("Return").find("proxy password deleted"), std::string::npos) << key;
    const std::string proxy = Value(hkey::LocalMachine, key, "HTTPStdProxy").value_or("");
    EXPECT_NE(proxy.find("127.0.0.1:3128"), std::string::npos) << key;
    EXPECT_EQ(proxy.find("anna"), std::string::npos) << key;
    EXPECT_EQ(proxy.find("demo"), std::string::npos) << key;
  }
}

// SVData: a new folder chosen in the picker becomes the data path; Check SVData then stores
// that path for the customer on the server.
TEST_F(DemoTest, TheDataDirectoryAndItsStoreOnTheServer) {
  Start();
  std::filesystem::create_directories(Machine() + "/drive_c/Neu");
  Command(kDataDirectory);
  Answer("Return");
  const auto picker = desktop_.FindWindow("^Bitte geben Sie den neuen Pfad", 20s);
  ASSERT_TRUE(picker);
  std::this_thread::sleep_for(500ms);
  desktop_.Run("xdotool windowactivate --sync " + *picker + " type --delay 10 \"" + Machine() +
               "/drive_c/Neu\" && xdotool key Return");
  Answer("Return");
  EXPECT_EQ(Value(hkey::LocalMachine, kSortiva, "Data-Path"), "C:\\Neu\\SVDATA");

  Command(kDataDirectoryCheck);
  // The server knows no path yet: the local one is not taken for wrong, it is stored.
  EXPECT_NE(Answer("Escape").find("Lokal : C:\\Neu\\SVDATA"), std::string::npos);
  Answer("Return");
  EXPECT_NE(Answer("Return").find("wurde geändert"), std::string::npos);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((Demo() + "/server/data/submissions.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "SELECT customer, path FROM svdata", -1, &query, nullptr);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))), "4711");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))),
            "C:\\Neu\\SVDATA");
  sqlite3_finalize(query);
  sqlite3_close(db);
}

// Remove SV-Setup offers the maker's products but not Fluvero; Sortiva's registration goes,
// Karomat's, declined, stays.
TEST_F(DemoTest, TheSetupRegistrationIsRemoved) {
  Start();
  Command(kRemoveSetup);
  std::set<std::string> offered;
  for (int i = 0; i < 2; ++i) {
    const auto [box, question] = NextBox();
    const bool sortiva = question.find("Velmora Sortiva") != std::string::npos;
    offered.insert(sortiva                                            ? "Velmora Sortiva"
                   : question.find("Karomat 14") != std::string::npos ? "Karomat 14"
                                                                      : question);
    desktop_.Keys(box, sortiva ? "Return" : "Escape");
  }
  EXPECT_NE(Answer("Return").find("Eine Setup-Information wurden entfernt."), std::string::npos);
  EXPECT_EQ(offered, (std::set<std::string>{"Velmora Sortiva", "Karomat 14"}));
  EXPECT_FALSE(KeyExists(std::string(kUserData) + "02E7C1A5D4B306F4A819C0D2E3F4A516"));
  EXPECT_FALSE(KeyExists(std::string(kUninstall) + "{5A1C7E20-3B4D-4F60-8A91-0C2D3E4F5A61}"));
  EXPECT_TRUE(KeyExists(std::string(kUserData) + "02E7C1A5D4B306F4A819C0D2E3F4A526"));
  EXPECT_TRUE(KeyExists(std::string(kUserData) + "02E7C1A5D4B306F4A819C0D2E3F4A536"));
}

// SV Rechte: the grant on the maker's key is stored in the machine's key security.
TEST_F(DemoTest, TheRightsOnTheMakersKey) {
  Start();
  Command(kSortivaRights);
  Answer("Return");
  Answer("Return");
  Answer("Escape");
  const SecurityStore store(Machine(), HostFileSystem::Host());
  constexpr uint32_t kAllAccess = 0xF003F;
  for (const char* key : {"SOFTWARE\\Velmora", kSortiva}) {
    EXPECT_EQ(AccessCheck::EffectiveRights(store.Get(hkey::LocalMachine, key),
                                           sids::AuthenticatedUsers()) &
                  kAllAccess,
              kAllAccess)
        << key;
  }
}

// The two settings dialogs: a box of the print settings checked, the terminal-server mode
// chosen; each written to the product's key.
TEST_F(DemoTest, TheSettingsDialogs) {
  Start();
  Command(kPrintSettings);
  const auto print = desktop_.FindWindow("^Print Parameters$", 20s);
  ASSERT_TRUE(print);
  std::this_thread::sleep_for(500ms);
  const XDesktop::Rect inside = desktop_.Geometry(*print);
  desktop_.Click(inside.x + TwipsToPixels(210), inside.y + TwipsToPixels(262));
  std::this_thread::sleep_for(600ms);
  desktop_.Click(inside.x + TwipsToPixels(3330 + 800), inside.y + TwipsToPixels(2280 + 200));
  ASSERT_TRUE(desktop_.Gone(*print, 10s));
  EXPECT_EQ(Value(hkey::LocalMachine, kSortiva, "UseTXPrinting"), "1");

  Command(kTerminalServer);
  const auto terminal = desktop_.FindWindow("^Terminal-Service - Konfiguration$", 20s);
  ASSERT_TRUE(terminal);
  std::this_thread::sleep_for(500ms);
  desktop_.Keys(*terminal, "alt+k");
  std::this_thread::sleep_for(500ms);
  desktop_.Keys(*terminal, "Return");
  ASSERT_TRUE(desktop_.Gone(*terminal, 10s));
  EXPECT_EQ(Value(hkey::LocalMachine, kSortiva, "CID per User"), "1");
}

// The resets: the print lists' printers of Sortiva and Layoria, TAV's finished setup and the
// stored login.
TEST_F(DemoTest, TheResets) {
  Start();
  const std::string layoria = "Software\\Velmora\\Layoria\\PrintListPrinterSettings";
  ASSERT_EQ(Value(hkey::CurrentUser, layoria, "Etikett"), "Zebra");
  Command(kPrinterCache);
  Answer("Return");
  EXPECT_NE(Answer("Return").find("Sortiva wurden zurückgesetzt"), std::string::npos);
  EXPECT_NE(Answer("Return").find("Layoria wurden zurückgesetzt"), std::string::npos);
  EXPECT_FALSE(KeyExists(std::string(kSortiva) + "\\PrintListPrinterSettings"));
  EXPECT_FALSE(Value(hkey::CurrentUser, layoria, "Etikett"));

  Command(kTAVSetupFinished);
  Answer("Return");
  Answer("Return");
  EXPECT_EQ(Value(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished"), "0");

  Command(kLoginReset);
  EXPECT_NE(Answer("Return", "^Änderung durchgeführt$").find("Sortiva"), std::string::npos);
  EXPECT_EQ(Value(hkey::LocalMachine, kSortiva, "SavedLogin"), "");
}

// /silent stores the report that /report prints on the same demo machine, apart from the lines
// that change from run to run.
TEST_F(DemoTest, SilentStoresWhatReportPrints) {
  const std::string printed = folder_.Path() + "/printed.txt";
  auto demo = RunDemo({"--shell", "\"$VELMORA_BIN/VelmoraST\" /report > '" + printed +
                                      "' && \"$VELMORA_BIN/VelmoraST\" /silent"});
  ASSERT_EQ(demo->Wait(180s), 0) << testing::ReadFile(Log());
  // The server keeps a report as UTF-8, /report prints UTF-8.
  const std::string stored = Stored(1);
  const auto lines = [](std::string text) {
    text = std::regex_replace(text, std::regex("\r\n"), "\n");
    std::vector<std::string> kept;
    const std::regex changing(
        R"(Current Time|Current Date|Time : |Connection Speed|sek\.\)|Memory |Free Space|)"
        R"(Last Change In Base|Check Result Modification|[0-9]{8} [0-9]{6})");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, changing)) kept.push_back(line);
    }
    return kept;
  };
  const std::vector<std::string> silent = lines(stored);
  const std::vector<std::string> report = lines(testing::ReadFile(printed));
  ASSERT_GT(report.size(), 200u);
  EXPECT_EQ(silent, report);
}

}  // namespace
}  // namespace velmora
