#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "LocalServer.h"
#include "fixtures/ProductFixture.h"
#include "fixtures/TestMachine.h"
#include "net/vlmHTTP.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

// The tool as a program on a test machine, its sites and the maker's server on loopback and
// the speed tests limited to 300 ms.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    const auto setting = [this](const std::string& name, const std::string& value) {
      machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
    };
    setting("ServiceServer", server_.Url(""));
    for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) {
      setting(site, server_.Url("/"));
    }
    setting("CheckConnectionSpeedTimeMS", "300");
    setting("CheckConnectionSpeedCount", "5");
    // The program keeps its error log beside itself: a link of its own in the test's folder
    // keeps the build's folder clean.
    std::filesystem::create_directories(folder_.Path() + "/bin");
    std::error_code error;
    std::filesystem::create_hard_link(VELMORA_ST, program_, error);
    if (error) std::filesystem::copy_file(VELMORA_ST, program_);
  }

  // Runs the tool with the arguments; its standard output, and its exit code in `code`.
  std::string Run(const std::string& arguments, int& code, const std::string& folder = ".") {
    const std::string command = "cd '" + folder + "' && WINEPREFIX='" + machine_.Root() +
                                "' HOME='" + folder_.Path() + "' '" + program_ + "' " + arguments +
                                " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    size_t read = 0;
    while (pipe && (read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    code = pipe ? WEXITSTATUS(pclose(pipe)) : -1;
    return output;
  }

  // The lines with their measurements masked: two runs differ in times, memory, free space
  // and speeds only.
  static std::vector<std::string> Shapes(const std::string& text, const std::string& lineEnd) {
    static const std::regex measured(R"(^(ok-|>>-)(Memory|Free Space|Connection Speed).*)");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
      if (lineEnd == "\r\n" && !line.empty() && line.back() == '\r') line.pop_back();
      line = std::regex_replace(line, measured, "$1$2 ...");
      lines.push_back(std::regex_replace(line, std::regex("[0-9]"), "#"));
    }
    return lines;
  }

  testing::TempFolder folder_;
  std::string program_ = folder_.Path() + "/bin/VelmoraST";
  testing::TestMachine machine_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
};

TEST_F(ProgramTest, TheReportOfThisMachineAndItsSilentPost) {
  int code = -1;
  const std::string printed = Run("/REPORT", code);
  EXPECT_EQ(code, 0);
  const auto lines = Shapes(printed, "\n");
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[1], std::string(34, '=') + " Test Report " + std::string(34, '='));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ok-" + std::string("#") + "##.#.#.# reachable"),
            lines.end());
  EXPECT_NE(printed.find("Connection Speed By DL : 100000 Bytes"), std::string::npos) << printed;

  EXPECT_EQ(Run("/silent", code), "");
  EXPECT_EQ(code, 0);
  const std::string stored = testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1));
  EXPECT_EQ(Shapes(stored, "\r\n"), lines);
  EXPECT_TRUE(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 2)).empty());
}

// The installed products in the program's report: their blocks, their computer IDs and the
// route to the article-management server named in its enciphered settings (its address written
// with leading zeros, traced in its plain form).
TEST_F(ProgramTest, TheReportOfAMachineWithProducts) {
  testing::ProductFixture(machine_).Sortiva().TAV().Layoria().Fluvero().Karomat(
      "http://0127.0.0.002/kr32/");
  // Without large files no read-speed pass has to wait its second.
  for (const char* file :
       {"SVData/SVDATA.MDB", "SVData/Artikel/ARTIKEL.DAT", "KRData/db/KRDAT.MDB"}) {
    std::filesystem::remove(machine_.Host(file));
  }
  int code = -1;
  const std::string printed = Run("/report", code);
  EXPECT_EQ(code, 0);
  for (const char* part :
       {"= Sortiva-INFORMATION =", "= TAV Files =", "= Layoria-INFORMATION =", "= KR Files =",
        "= FV Files =", "  -FileVer (SV.EXE       ) : 0008.0002.0000.0117 (",
        "= ROUTE TO KR ONLINE SERVER - 127.0.0.2 ="}) {
    EXPECT_NE(printed.find(part), std::string::npos) << part;
  }
  const std::regex id(R"(\nok-Computer-ID : [0-9A-Z]{9}\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(printed.begin(), printed.end(), id),
                          std::sregex_iterator()),
            3);
}

TEST_F(ProgramTest, AReportFileAndTheUsage) {
  int code = -1;
  const std::string file = folder_.Path() + "/bericht.log";
  EXPECT_EQ(Run("/report '" + file + "'", code), "");
  EXPECT_EQ(code, 0);
  const std::string saved = testing::ReadFile(file);
  EXPECT_EQ(saved.substr(0, 2), "\r\n");
  EXPECT_NE(saved.find("\r\n  -Service-Tool-Version : 1.0.0\r\n"), std::string::npos);
  EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

  // A relative name is taken from the working folder.
  EXPECT_EQ(Run("/report bericht2.log", code, folder_.Path()), "");
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(testing::ReadFile(folder_.Path() + "/bericht2.log").empty());

  EXPECT_EQ(Run("/?", code).rfind("Aufruf: VelmoraST", 0), 0u);
  EXPECT_EQ(code, 0);
}

// Passwords written into the proxy settings and a product's server address reach neither the
// report nor the server.
TEST_F(ProgramTest, PlantedPasswordsStayOut) {
  testing::ProductFixture(machine_).Sortiva();
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  machine_.Dword(hkey::CurrentUser, settings, "ProxyEnable", 0);
  machine_.Text(hkey::CurrentUser, settings, "ProxyServer",
                "http=proxyuser:ProxyS3cret@127.0.0.1:9;https=http://proxyuser:ProxyS3cret@h:9");
  machine_.Text(hkey::CurrentUser, settings, "ProxyOverride", "*.intern;u:OverS3cret@umweg");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "SVWin-HTTP-Server",
                "http://kunde:SvS3cret@127.0.0.1/svwin/");
  int code = -1;
  const std::string printed = Run("/report", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(printed.find("S3cret"), std::string::npos);
  EXPECT_NE(printed.find("http=proxyuser:***@127.0.0.1:9;https=http://proxyuser:***@h:9"),
            std::string::npos);
  Run("/silent", code);
  EXPECT_EQ(code, 0);
  const std::string posted = testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1));
  EXPECT_NE(posted.find("u:***@umweg"), std::string::npos);
  EXPECT_EQ(posted.find("S3cret"), std::string::npos);
}

// A report holding characters that Windows-1252 lacks (CJK, an emoji, a lone surrogate that
// the hive spells as an escape) arrives signed as it is posted: each such character a "?".
TEST_F(ProgramTest, ReportsWithAnyCharacterArrive) {
  const std::string settings = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  machine_.Text(hkey::CurrentUser, settings, "ProxyOverride",
                "Drucker-\u4E2D\u6587;\U0001F600;EINSAM;\u00E4\u20AC");
  const std::string hive = machine_.Root() + "/user.reg";
  std::string text = testing::ReadFile(hive);
  const size_t lone = text.find("EINSAM");
  ASSERT_NE(lone, std::string::npos);
  text.replace(lone, 6, "\\xd800");
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << text;
  int code = -1;
  Run("/silent", code);
  EXPECT_EQ(code, 0);
  const std::string posted = testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1));
  EXPECT_NE(posted.find("ProxyOverride : Drucker-??;?;?;\u00E4\u20AC"), std::string::npos)
      << posted;
}

// A damaged registry: the report is still printed and posted, says so in its first section,
// and the program ends with 2; the hive is left as it was. (The user's hive here: the
// machine's holds the address of the test's server.)
TEST_F(ProgramTest, ADamagedRegistryEndsWithTwo) {
  const std::string hive = machine_.Root() + "/user.reg";
  std::ofstream(hive, std::ios::binary | std::ios::trunc) << "garbage\n";
  const std::string line =
      "Registry damaged      : " + hive + " is no registry file: reading stopped at line 1";
  int code = -1;
  const std::string printed = Run("/report", code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(printed.find(">>-" + line), std::string::npos) << printed;
  Run("/silent", code);
  EXPECT_EQ(code, 2);
  const std::string posted = testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1));
  EXPECT_NE(posted.find(line), std::string::npos);
  EXPECT_EQ(testing::ReadFile(hive), "garbage\n");
}

// A silent run whose post fails says so and fails: the report is kept in the temporary folder,
// or, where even that cannot be written, the reason is told. A report file that cannot be
// written fails with the reason too.
TEST_F(ProgramTest, FailuresAreToldAndFail) {
  using namespace std::chrono_literals;
  const std::string said = folder_.Path() + "/said.log";
  const auto run = [&](const std::vector<std::string>& arguments) {
    std::filesystem::remove(said);
    testing::ChildProcess::Options options;
    options.environment = {{"WINEPREFIX", machine_.Root()}, {"HOME", folder_.Path()}};
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.output = said;
    testing::ChildProcess program(arguments, options);
    return program.Wait(120s);
  };
  machine_.File("kein-ordner", "eine Datei");
  EXPECT_EQ(run({program_, "/report", machine_.Host("kein-ordner") + "/bericht.log"}), 1);
  EXPECT_NE(testing::ReadFile(said).find("geschrieben werden: Ein Teil des Pfades ist kein Ordner"),
            std::string::npos)
      << testing::ReadFile(said);

  server_.Stop();
  machine_.Text(hkey::CurrentUser, "Environment", "TEMP", "C:\\Temp");
  EXPECT_EQ(run({program_, "/silent"}), 1);
  const std::regex kept(
      R"(Der Bericht konnte nicht an den Velmora-Server gesendet werden; er liegt in (C:\\Temp\\VLMProt [0-9]{8} [0-9]{6}\.log) \(([^)]*)\)\.)");
  std::smatch where;
  const std::string told = testing::ReadFile(said);
  ASSERT_TRUE(std::regex_search(told, where, kept)) << told;
  EXPECT_EQ(where[2].str(), *machine_.Paths().ToHost(where[1].str()));
  EXPECT_NE(testing::ReadFile(where[2].str()).find("Test Report"), std::string::npos);

  machine_.Text(hkey::CurrentUser, "Environment", "TEMP", "C:\\kein-ordner");
  EXPECT_EQ(run({program_, "/silent"}), 1);
  EXPECT_NE(testing::ReadFile(said).find("und auch nicht als C:\\kein-ordner\\VLMProt "),
            std::string::npos)
      << testing::ReadFile(said);
  EXPECT_NE(testing::ReadFile(said).find("gespeichert werden: Ein Teil des Pfades ist kein Ordner"),
            std::string::npos);

  // A machine that WINEPREFIX names and that is not there is refused, never created.
  const std::string mistyped = folder_.Path() + "/wine-tippfehler";
  testing::ChildProcess::Options options;
  options.environment = {{"WINEPREFIX", mistyped}, {"HOME", folder_.Path()}};
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.output = said;
  std::filesystem::remove(said);
  EXPECT_EQ(testing::ChildProcess({program_, "/report"}, options).Wait(120s), 1);
  EXPECT_EQ(testing::ReadFile(said), "Die Maschine unter " + mistyped +
                                         " kann nicht verwendet werden: WINEPREFIX nennt einen "
                                         "Ordner, den es nicht gibt.\n");
  EXPECT_FALSE(std::filesystem::exists(mistyped));
}

// Without a display the data-directory check asks nobody: each box is on standard error, each
// question answered "No", and the program ends.
TEST_F(ProgramTest, TheDataDirectoryCheckWithoutADisplay) {
  using namespace std::chrono_literals;
  testing::ProductFixture(machine_).Sortiva();
  const std::string said = folder_.Path() + "/svdata.log";
  const auto check = [&] {
    std::filesystem::remove(said);
    testing::ChildProcess::Options options;
    options.environment = {{"WINEPREFIX", machine_.Root()}, {"HOME", folder_.Path()}};
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.output = said;
    testing::ChildProcess program({program_, "/svdata"}, options);
    EXPECT_EQ(program.Wait(60s), 0);
    return testing::ReadFile(said);
  };
  const std::string mismatch = check();
  const std::string report =
      "VelmoraST: Der aktuelle Pfad für das SVData-Verzeichnis entspricht NICHT dem auf dem "
      "Server hinterlegten Standard!\nServer : \nLokal : C:\\SVData\n";
  EXPECT_NE(mismatch.find(report +
                          "Ist der Pfad >>Server<< korrekt und soll er jetzt auch für "
                          "diesen PC gelten?\n(ohne Bildschirm beantwortet: Nein)\n" +
                          report),
            std::string::npos)
      << mismatch;
  EXPECT_NE(mismatch.find("Pfades überprüfen.\n(ohne Bildschirm beantwortet: Nein)\n"),
            std::string::npos);
  EXPECT_NE(testing::ReadFile(machine_.Root() + "/system.reg").find(R"("Data-Path"="C:\\SVData")"),
            std::string::npos);

  vlmHTTP http;
  EXPECT_EQ(
      http.HTTPGET(server_.Url("/kr32/svdata.asp?SVData=C%3A%5CSVData&CustomerID=4711&SetThis=1")),
      "C:\\SVData");
  const std::string match = check();
  EXPECT_NE(match.find("VelmoraST: Der aktuelle Pfad für das SVData-Verzeichnis entspricht dem auf "
                       "dem Server hinterlegten Standard.\nServer : C:\\SVData\nLokal : "
                       "C:\\SVData\n"),
            std::string::npos)
      << match;
  EXPECT_EQ(match.find("beantwortet"), std::string::npos);
}

}  // namespace
}  // namespace velmora
