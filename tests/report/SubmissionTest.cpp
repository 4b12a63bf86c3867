/*
 * Tests ReportSubmission, which posts report lines and files to the service server and tells the
 * user the outcome or, when silent, only the log. A local server storing into a temporary folder
 * is registered as ServiceServer. It checks each post's signature and stores what it accepts under
 * a running number, which the tests read back. Failures come from a stopped server, a listener
 * that never answers, a wrong signature key or a failing disk, and in each case the report is kept
 * in the Windows temporary folder.
 */
#include "report/ReportSubmission.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>

#include "LocalServer.h"
#include "codec/vlmCodeBase64.h"
#include "fixtures/TestMachine.h"
#include "platform/app/AppObjects.h"
#include "platform/machine/vlmSysInfo.h"
#include "support/ErrorLogSandbox.h"
#include "support/FixedFacts.h"
#include "support/LoopbackListener.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A compressor that always fails.
class BrokenCompressor : public IVLMCompress {
 public:
  std::string Compress(const std::string&, int32_t, bool) override { return ""; }
  std::string DeCompress(const std::string&, bool) override { return ""; }
  // Failure shows as empty output. EncodeFile then drops the {ZLIB} tag and keeps the content only
  // Base64-encoded.
  void CompressBA(Bytes& data, int32_t) override { data.clear(); }
  void DeCompressBA(Bytes& data) override { data.clear(); }
  bool Supported(int32_t) const override { return true; }
  int32_t LevelMinimum() const override { return 0; }
  int32_t LevelMaximum() const override { return 0; }
  int32_t LevelStandard() const override { return 0; }
};

class SubmissionTest : public ::testing::Test {
 protected:
  // These values are written after every member, submission_ included, has been built, so the
  // submission reads them when it posts.
  SubmissionTest() {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "ServiceServer",
                  server_.Url(""));
    machine_.Text(hkey::LocalMachine, "Software\\QDXpro", "KDNR", "4711");
  }

  std::string Stored(int64_t number) {
    return testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), number));
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_, ","};
  testing::TempFolder folder_;
  // server_ follows folder_ because it stores into that folder. Its Url is what the constructor
  // registers as ServiceServer.
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  const FixedFacts& facts_ = host_.fixedFacts;
  testing::ScriptedUi ui_;
  ReportSubmission submission_{host_.Submission()};
  const std::vector<std::string> lines_ = {"", "= Test Report =", "", "ok-Prüfung : 12 ms"};
};

// The server checks the signature: an accepted post was signed right.
TEST_F(SubmissionTest, AReportArrivesSignedAsItsLines) {
  // Not silent, so the stored number is shown and the cursor goes busy and back.
  submission_.SubmitReport(lines_, false, "", true, "Screen-Shot");
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{
                                "VelmoraST|Ihr Protokoll wurde unter der Nummer 1 gespeichert."});
  // The server keeps reports as UTF-8.
  EXPECT_EQ(Stored(1), "\r\n= Test Report =\r\n\r\nok-Prüfung : 12 ms\r\n");
  EXPECT_EQ(ui_.Cursors(), (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default}));

  // Five form fields: the test result, the computer name, the two customer numbers (empty when
  // their registry value is missing), and the signature the server expects for this result with
  // the default key.
  const auto fields = submission_.ReportFields("");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0], "testresult=");
  EXPECT_EQ(fields[1], "computername=BUERO-PC");
  EXPECT_EQ(fields[2], "kdnrkr=4711");
  EXPECT_EQ(fields[3], "kdnrsv=");
  // Customer numbers are read at each call, so a value set now appears in the next field list.
  machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "KDNR", "815");
  EXPECT_EQ(submission_.ReportFields("")[3], "kdnrsv=815");
  EXPECT_EQ(fields[4], "signatur=" + server::ServerApp::Signature("", "VlmST-01"));
  // An empty report is still posted silently and stored empty under number 2.
  submission_.SubmitReport({}, true, "", true, "");
  EXPECT_EQ(Stored(2), "");
}

TEST_F(SubmissionTest, AFileArrivesDecodedByteForByte) {
  std::string bitmap = "BM";
  // BM followed by 5000 bytes cycling through all 256 values, so any byte lost or changed in
  // encoding would show.
  for (uint32_t i = 0; i < 5000; ++i) bitmap += static_cast<char>(i * 31 % 256);
  machine_.File("Temp/vlmScreen.BMP", bitmap);
  submission_.SubmitReport({}, false, "C:\\Temp\\vlmScreen.BMP", false, "Screen-Shot");
  EXPECT_EQ(ui_.Messages(),
            std::vector<std::string>{
                "VelmoraST|Die Datei >>Screen-Shot<< wurde unter der Nummer 1 gespeichert."});
  EXPECT_EQ(Stored(1), bitmap);
  EXPECT_TRUE(testing::LocalServer::StoredFile(folder_.Path(), 1).ends_with("vlmScreen.BMP"));

  // A report and a file: two posts, the report first.
  machine_.File("Temp/installinfo.txt", "Installer");
  submission_.SubmitReport(lines_, true, "C:\\Temp\\installinfo.txt", true, "Installer-Daten");
  EXPECT_EQ(Stored(2), "\r\n= Test Report =\r\n\r\nok-Prüfung : 12 ms\r\n");
  EXPECT_EQ(Stored(3), "Installer");
}

TEST_F(SubmissionTest, FileTags) {
  machine_.File("a.bmp", "x").File("b.log", "y").File("c.TXT", "z");
  // Known extensions, matched ignoring case, get a MIME tag before {B64}{ZLIB}; .log gets none.
  EXPECT_EQ(submission_.EncodeFile("C:\\a.bmp").name, "{MIME-image-bmp}{B64}{ZLIB}a.bmp");
  EXPECT_EQ(submission_.EncodeFile("C:\\b.log").name, "{B64}{ZLIB}b.log");
  EXPECT_EQ(submission_.EncodeFile("C:\\c.TXT").name, "{MIME-text-plain}{B64}{ZLIB}c.TXT");
  BrokenCompressor broken;
  const auto raw = submission_.EncodeFile("C:\\a.bmp", broken);
  EXPECT_EQ(raw.name, "{MIME-image-bmp}{B64}a.bmp");
  EXPECT_EQ(vlmCodeBase64().DeCodeS2B(raw.content), "x");
}

// Silent, a failed post keeps the report in the temporary folder; nobody is asked.
TEST_F(SubmissionTest, ASilentPostThatFailsKeepsTheReport) {
  // With the server stopped the post fails. Being silent, it shows no message and changes no
  // cursor.
  server_.Stop();
  submission_.SubmitReport(lines_, true, "", true, "Screen-Shot");
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(ui_.Cursors().empty());
  const std::string temp = *machine_.Paths().ToHost(
      vlmSysInfo(facts_, machine_.Registry(), machine_.Paths()).WindowsTempPath());
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(temp)) {
    kept.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].starts_with("VLMProt ") && kept[0].ends_with(".log")) << kept[0];
  // Written as Save writes it: Windows-1252.
  EXPECT_EQ(testing::ReadFile(temp + "/" + kept[0]),
            "\r\n= Test Report =\r\n\r\nok-Pr\xFC"
            "fung : 12 ms\r\n");

  // A report that cannot be kept either is logged: nobody is there to be asked.
  for (const auto& file : std::filesystem::directory_iterator(temp)) {
    std::filesystem::remove(file.path());
  }
  // Now keeping the report fails too. Nothing stays in the folder, and the log entry carries the
  // Windows path and the system's reason.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::ReplaceWith, ENOSPC);
  submission_.SubmitReport(lines_, true, "", true, "");
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries[0].find("The report could not be kept in C:\\users\\anna\\Temp\\VLMProt "),
            std::string::npos)
      << entries[0];
  EXPECT_NE(entries[0].find(": No space left on device"), std::string::npos) << entries[0];
  machine_.Disk().Heal();
}

// Not silent, a failed post says why, keeps the report as a silent one does and offers to save
// it elsewhere; a failed file post names the file, which stays where it is.
TEST_F(SubmissionTest, AFailedPostSaysWhyAndLosesNothing) {
  const std::string temp = *machine_.Paths().ToHost(
      vlmSysInfo(facts_, machine_.Registry(), machine_.Paths()).WindowsTempPath());
  const auto setting = [this](const std::string& name, const std::string& value) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", name, value);
  };
  testing::LoopbackListener silent;
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string why;
  };
  // Three ways for a post to fail: a wrong key gets status 400, a listener that never answers runs
  // into the one-second total timeout, and a stopped server refuses the connection.
  const std::vector<Case> cases = {
      {"wrong key", [&] { setting("ReportSignatureKey", "Falsch-1"); },
       "der Server antwortete mit dem Status 400: ERROR : signature mismatch"},
      {"silent server",
       [&] {
         setting("ServiceServer", "http://127.0.0.1:" + std::to_string(silent.Port()));
         setting("HTTPTotalTimeOutS", "1");
       },
       "der Server antwortete nicht innerhalb von 1 Sekunde"},
      {"no server",
       [&] {
         // The address is set back first, because the case before left the silent listener
         // registered.
         setting("ServiceServer", server_.Url(""));
         server_.Stop();
       },
       "keine Verbindung zum Server (Internet Connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Emptied for each case so that exactly one kept report can be counted.
    for (const auto& file : std::filesystem::directory_iterator(temp)) {
      std::filesystem::remove(file.path());
    }
    const std::string saved = folder_.Path() + "/gerettet.txt";
    // The failure box is answered with Save and the file dialog with saved, so the kept report is
    // also written there in Windows-1252.
    ui_.AnswerMessage(Ui::Answer::Save);
    ui_.AnswerFile(saved);
    submission_.SubmitReport(lines_, false, "", true, "");
    ASSERT_FALSE(ui_.Messages().empty());
    const std::string box = ui_.Messages().back();
    EXPECT_TRUE(box.starts_with(
        "VelmoraST|Das Protokoll konnte nicht an den Velmora-Server gesendet werden: " + c.why))
        << box;
    EXPECT_NE(box.find(".\r\nEs liegt in C:\\users\\anna\\Temp\\VLMProt "), std::string::npos)
        << box;
    EXPECT_TRUE(box.ends_with(".log.\r\nMöchten Sie es speichern?")) << box;
    EXPECT_FALSE(submission_.LastOutcome().posted);
    // Saving elsewhere still leaves the kept copy in the temporary folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), 1);
    EXPECT_EQ(testing::ReadFile(saved),
              "\r\n= Test Report =\r\n\r\nok-Pr\xFC"
              "fung : 12 ms\r\n");
    std::filesystem::remove(saved);
  }

  // The server is still stopped from the last case, so this file post fails and names the file,
  // which is left in place.
  machine_.File("Temp/vlmScreen.bmp", "BM");
  submission_.SubmitReport({}, false, "C:\\Temp\\vlmScreen.bmp", false, "Screen-Shot");
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Die Datei >>Screen-Shot<< konnte nicht an den Velmora-Server gesendet "
            "werden: keine Verbindung zum Server (Internet Connection not available (111)).\r\n"
            "Sie liegt weiter in C:\\Temp\\vlmScreen.bmp.");
  EXPECT_EQ(testing::ReadFile(*machine_.Paths().ToHost("C:\\Temp\\vlmScreen.bmp")), "BM");
}

}  // namespace
}  // namespace velmora
