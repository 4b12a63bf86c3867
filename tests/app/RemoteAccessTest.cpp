/*
 * Tests the command that downloads the remote-maintenance module from the service server and
 * checks its signature against the public key in the tool's settings. It then stores the module in
 * the user's roaming application folder and starts it through a host shell. The fixture runs a
 * local server over a temporary downloads folder, points ServiceServer at it, and serves a shell
 * script that writes a marker file when run, so a test can see whether the module really started.
 * Each Run builds its own HTTP client whose chunks feed the caption counter. When the download
 * gets no answer, the user is offered the browser.
 */
#include "maintenance/RemoteAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LocalServer.h"
#include "codec/DownloadSignature.h"
#include "codec/Ed25519.h"
#include "fixtures/TestMachine.h"
#include "support/ErrorLogSandbox.h"
#include "support/RealHost.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The shell where a test must see what was asked of it rather than have it done.
class RecordingShell : public HostShell {
 public:
  // Records the request and returns an empty string instead of starting the module or opening a
  // browser.
  std::string InstallAndStart(const std::string& path, std::string_view) override {
    calls.push_back("start " + path);
    return "";
  }
  std::string OpenAddress(const std::string& url) override {
    calls.push_back("open " + url);
    return "";
  }
  std::vector<std::string> calls;
};

constexpr const char* kStarted =
    "VelmoraST|Das Ferwartungs-Modul wurde gestartet. Bitte geben Sie die von der Velmora "
    "Hotline genannte Nummer ein.";
// Asked only when the download got no answer; Yes hands the download address to the shell.
constexpr const char* kBrowser =
    "VelmoraST|Während des Downloads ist ein Fehler aufgetreten. Soll der Download über den "
    "Standard-Browser Ihres PCs versucht werden?";

// The maker's server with a downloads folder, the tool's settings pointing at it.
class RemoteAccessTest : public ::testing::Test {
 protected:
  // The downloads folder and both settings are in place before any test runs the command.
  RemoteAccessTest() {
    std::filesystem::create_directories(Downloads());
    Setting("ServiceServer", server_.Url(""));
    Setting("DownloadPublicKey", keys_.publicKeyHex);
  }

  void Setting(const std::string& name, const std::string& value) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
  }
  std::string Downloads() const { return folder_.Path() + "/downloads"; }
  std::string Marker() const { return folder_.Path() + "/started"; }

  // A module that leaves the marker, padded with comment lines to `size` bytes.
  std::string Module(size_t size = 0) const {
    // The marker path is single-quoted in the script, so a temporary folder with spaces still
    // works.
    std::string script = "#!/bin/sh\necho started > '" + Marker() + "'\nexit 0\n";
    // Each pass adds up to 99 '#' and a newline, never more than the bytes still missing, so the
    // script ends at exactly size bytes. For 2 MiB, lines of 100 bytes follow until the last,
    // which is cut to fit. Lines starting with '#' are shell comments, so the script still runs.
    while (script.size() < size) {
      script += std::string(std::min<size_t>(99, size - script.size() - 1), '#') + "\n";
    }
    return script;
  }

  // The module and, when given, its signature on the server.
  void Serve(const std::string& module, const std::optional<std::string>& signature) {
    std::ofstream(Downloads() + "/remoteaccess.exe", std::ios::binary) << module;
    // The old signature is removed first, so a case without one really serves none.
    std::filesystem::remove(Downloads() + "/remoteaccess.exe.sig");
    if (signature) {
      std::ofstream(Downloads() + "/remoteaccess.exe.sig", std::ios::binary) << *signature;
    }
  }
  std::string Signed(const std::string& name, const std::string& bytes) const {
    // The signature covers the file name as well as the bytes, so one made for another name does
    // not verify, as a failure case below shows.
    return *DownloadSignature::Sign(keys_.privateKeyHex, name, bytes);
  }

  // Where the module is kept on the host.
  std::string ModuleHostPath() {
    vlmHTTP http;
    return *machine_.Paths().ToHost(RemoteAccess({.app = host_.App(),
                                                  .facts = host_.fixedFacts,
                                                  .http = http,
                                                  .progress = progress_,
                                                  .shell = nullptr})
                                        .ModulePath());
  }

  void Run(HostShell* shell) {
    vlmHTTP http;
    // Download events are switched on so each arriving chunk reaches the caption counter, which
    // yields the KByte captions.
    http.SetDownloadEvents(true);
    http.Events.PackageArrived = [&](std::string_view chunk, bool& doNotAdd) {
      progress_.PackageArrived(chunk, doNotAdd);
    };
    RemoteAccess access({.app = host_.App(),
                         .facts = host_.fixedFacts,
                         .http = http,
                         .progress = progress_,
                         .shell = shell});
    access.Run("Velmora Service Tool");
    // The module path is kept even after a failed run, so a test can check that nothing was
    // written there.
    modulePath_ = *machine_.Paths().ToHost(access.ModulePath());
  }

  // Whether the started module has left its marker within `limit`.
  bool MarkerAppears(std::chrono::milliseconds limit) const {
    // Polls every 50 ms up to the limit, since the marker is written by the started script, not by
    // the command itself.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(Marker()) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    return std::filesystem::exists(Marker());
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TempFolder folder_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_, ","};
  // The options are built in a lambda because they need folder_ and Downloads(); folder_ is
  // declared earlier and so already exists.
  testing::LocalServer server_{[this] {
    auto options = testing::LocalServer::OptionsIn(folder_.Path());
    options.downloadsFolder = Downloads();
    return options;
  }()};
  // A fresh key pair per fixture: the public half goes into the settings, the private half signs
  // what is served.
  const Ed25519::KeyPair keys_ = *Ed25519::Generate();
  // The "," is the decimal separator of the caption, giving "2048,00 KByte".
  DownloadCaption progress_{","};
  testing::ScriptedUi ui_;
  std::string modulePath_;
};

// A signed module of 2 MiB: the caption counts it in the German number format, the module is
// kept for its owner alone and runs.
TEST_F(RemoteAccessTest, ASignedModuleRuns) {
  // 2u << 20 is 2097152 bytes, which the caption shows as 2048 KByte with two decimals.
  const std::string module = Module(2u << 20);
  Serve(module, Signed("remoteaccess.exe", module));
  const auto shell = testing::RealHost::Shell();
  Run(shell.get());
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{kStarted});
  EXPECT_TRUE(MarkerAppears(10s));
  EXPECT_EQ(testing::ReadFile(modulePath_), module);
  // owner_all alone means read, write and execute for the owner and nothing for group or others.
  EXPECT_EQ(std::filesystem::status(modulePath_).permissions(), std::filesystem::perms::owner_all);
  const auto& captions = ui_.Captions();
  ASSERT_GE(captions.size(), 3u);
  EXPECT_EQ(captions.front(), "Download, bitte warten ...");
  // The caption before last is the final count; the last restores the title passed to Run.
  EXPECT_EQ(captions[captions.size() - 2], "Download: 2048,00 KByte");
  EXPECT_EQ(captions.back(), "Velmora Service Tool");
  // The module sits under the test machine's root, in the roaming application folder of the fixed
  // user.
  EXPECT_TRUE(modulePath_.starts_with(machine_.Root()) &&
              modulePath_.ends_with("/users/" + host_.fixedFacts.user +
                                    "/AppData/Roaming/VelmoraST/remoteaccess.exe"))
      << modulePath_;
}

// Whatever does not verify is neither written nor run, the user is told why, and the browser
// is not offered.
TEST_F(RemoteAccessTest, NothingElseIsWrittenOrRun) {
  const std::string module = Module();
  const struct {
    std::optional<std::string> module;
    std::optional<std::string> signature;
    const char* told;
  } cases[] = {
      {module + "rm -rf ~\n", Signed("remoteaccess.exe", module),
       "Die Signatur von remoteaccess.exe ist ungültig"},
      {module, Signed("other.exe", module), "Die Signatur von remoteaccess.exe ist ungültig"},
      {module, std::nullopt, "Zu remoteaccess.exe liefert der Server keine Signatur"},
      {std::nullopt, std::nullopt, "Der Server hat remoteaccess.exe nicht geliefert (Status 404)"},
  };
  const auto shell = testing::RealHost::Shell();
  for (const auto& c : cases) {
    // Removed on each pass, so the last case finds nothing to serve.
    std::filesystem::remove(Downloads() + "/remoteaccess.exe");
    if (c.module) Serve(*c.module, c.signature);
    const size_t before = ui_.Messages().size();
    Run(shell.get());
    // Exactly one message per run: the refusal, with no browser question after it.
    ASSERT_EQ(ui_.Messages().size(), before + 1) << c.told;
    EXPECT_EQ(ui_.Messages().back(),
              std::string("VelmoraST|Das Fernwartungs-Modul wird nicht gestartet: ") + c.told +
                  (c.module ? "; die Datei wird nicht verwendet."
                            : "; die Antwort wird nicht verwendet."));
    // Nothing may be left at the module's place after a refusal.
    EXPECT_FALSE(std::filesystem::exists(modulePath_)) << c.told;
    EXPECT_EQ(ui_.Captions().back(), "Velmora Service Tool");
  }
  // Checked once after all cases, since a marker from any run would still be there.
  EXPECT_FALSE(MarkerAppears(500ms));
}

// Without an answer the browser is offered: No ends it, Yes hands it the address.
TEST_F(RemoteAccessTest, TheBrowserOnlyWhenTheDownloadFailed) {
  // Nothing answers on port 1 of the loopback address, so the download gets no answer at all.
  Setting("ServiceServer", "http://127.0.0.1:1");
  RecordingShell shell;
  // No answer is queued, so the browser question counts as No and the shell is not called.
  Run(&shell);
  ui_.AnswerMessage(Ui::Answer::Yes);
  Run(&shell);
  EXPECT_EQ(ui_.Messages(), (std::vector<std::string>{kBrowser, kBrowser}));
  // Only the second run, answered Yes, opens the address: the configured server followed by the
  // downloads path and the module's name.
  EXPECT_EQ(shell.calls,
            std::vector<std::string>{"open http://127.0.0.1:1/downloads/remoteaccess.exe"});
  EXPECT_EQ(ui_.Captions().back(), "Velmora Service Tool");
  // The pointer is back to the default even after the failed download.
  EXPECT_EQ(ui_.CurrentCursor(), Ui::Cursor::Default);
}

// A link planted where the module is kept is replaced, never written through; a folder that
// others may write to is refused, since another program could take the module's place.
TEST_F(RemoteAccessTest, TheModulesPlaceIsTheUsersAlone) {
  const std::string module = Module();
  Serve(module, Signed("remoteaccess.exe", module));
  const std::string place = ModuleHostPath();
  const std::string victim = folder_.Path() + "/victim";
  std::ofstream(victim) << "keep";
  std::filesystem::create_directories(std::filesystem::path(place).parent_path());
  // A symbolic link at the module's place points to a file outside it; writing through the link
  // would overwrite that file.
  std::filesystem::create_symlink(victim, place);
  const auto shell = testing::RealHost::Shell();
  Run(shell.get());
  EXPECT_EQ(testing::ReadFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(place));
  EXPECT_EQ(testing::ReadFile(place), module);
  EXPECT_TRUE(MarkerAppears(10s));

  std::filesystem::remove(Marker());
  // Once others may write to the parent folder, the next Run refuses to start and names the folder
  // in its message.
  std::filesystem::permissions(std::filesystem::path(place).parent_path(),
                               std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  Run(shell.get());
  EXPECT_TRUE(ui_.Messages().back().starts_with(
      "VelmoraST|Das Fernwartungs-Modul konnte nicht gestartet werden: Der Ordner "))
      << ui_.Messages().back();
  // A short wait is enough to show that nothing started.
  EXPECT_FALSE(MarkerAppears(500ms));
}

}  // namespace
}  // namespace velmora
