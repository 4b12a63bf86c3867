/*
 * Tests SVDataCheck, which compares the local SVData path in the registry with the path the
 * maker's server keeps for the customer number, and then either sends the local path to the
 * server, takes over the server's path, or leaves both alone; it also tests SVDataChange, which
 * sets a new path through a folder picker. The fixture points the ServiceServer value at a
 * loopback server and seeds the customer number and data path. ScriptedUi hands out the queued
 * answers in order and records every message as "caption|text". Tests that change the registry
 * between calls show that each call reads its values when it runs.
 */
#include "maintenance/SVDataCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LocalServer.h"
#include "RawPeer.h"
#include "fixtures/TestMachine.h"
#include "platform/app/AppObjects.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

// The data directory of a machine with the product-management product, and the maker's
// server on loopback.
class SVDataTest : public ::testing::Test {
 protected:
  SVDataTest() {
    AppObjects::Install(&app_);
    // With download events on, every chunk of a reply reaches progress_, which writes the main
    // caption. The last reply in the first test is the 15-byte path, so the caption shows 15/1024
    // ≈ 0,01 KByte, with a decimal comma.
    http_.SetDownloadEvents(true);
    http_.Events.PackageArrived = [this](std::string_view chunk, bool& doNotAdd) {
      progress_.PackageArrived(chunk, doNotAdd);
    };
    // An empty path gives the loopback server's base address, and the check appends its own query
    // to it.
    Server(server_.Url(""));
    // 4711 is the CustomerID under which the server stores the path, as ServerPath queries it.
    Local("KDNR", "4711");
    Local("Data-Path", "C:\\Daten\\SVDATA");
  }

  void Server(const std::string& address) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\VelmoraST", "ServiceServer", address);
  }
  void Local(const std::string& name, const std::string& value) {
    machine_.Text(hkey::LocalMachine, "Software\\Velmora\\Sortiva", name, value);
  }
  // Reads back the value through the product key and returns "" when it is missing.
  std::string DataPath() {
    vlmRegistry registry(machine_.Registry());
    vlmRegistry::Args args;
    args.KeyPath = "Software\\Velmora\\Sortiva";
    return registry.Value("Data-Path", "", args);
  }
  // What the server keeps for the customer.
  std::string ServerPath() {
    // With an empty SVData value the reply body is the stored path. A fresh vlmHTTP without events
    // is used, so this read leaves progress_ and the caption as the check left them.
    return vlmHTTP().HTTPGET(server_.Url("/kr32/svdata.asp?SVData=&CustomerID=4711"));
  }

  testing::TestMachine machine_;
  AppObjects app_{
      {machine_.Registry(), machine_.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp", ","}};
  testing::TempFolder folder_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  testing::ScriptedUi ui_;
  vlmHTTP http_;
  DownloadCaption progress_{","};
  // Declared after app_, http_ and progress_, so all three exist when check_ is built from them.
  SVDataCheck check_{app_, http_, progress_};
  const std::string mismatch_ =
      "VelmoraST|Der aktuelle Pfad für das SVData-Verzeichnis entspricht NICHT dem auf dem "
      "Server hinterlegten Standard!\r\n";
};

TEST_F(SVDataTest, TheLocalPathGoesToTheServerThenMatches) {
  // The server starts empty, so the first question shows "Server : " with nothing after it. No
  // declines taking over the empty path, and Yes answers the follow-up question, after which the
  // server holds the local path.
  ui_.AnswerMessage(Ui::Answer::No);
  ui_.AnswerMessage(Ui::Answer::Yes);
  check_.CheckSVData();
  EXPECT_EQ(ServerPath(), "C:\\Daten\\SVDATA");
  ASSERT_EQ(ui_.Messages().size(), 3u);
  EXPECT_EQ(ui_.Messages()[0],
            mismatch_ +
                "Server : \r\nLokal : C:\\Daten\\SVDATA\r\nIst der Pfad >>Server<< korrekt und "
                "soll er jetzt auch für diesen PC gelten?");
  EXPECT_EQ(ui_.Messages()[2], "VelmoraST|Die Server-Vorgabe für den SVData-Pfad wurde geändert.");

  check_.CheckSVData();
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Der aktuelle Pfad für das SVData-Verzeichnis entspricht dem auf dem Server "
            "hinterlegten Standard.\r\nServer : C:\\Daten\\SVDATA\r\nLokal : "
            "C:\\Daten\\SVDATA\r\n");
  // Each query counted from nothing; the caption is left as the last download made it.
  EXPECT_EQ(ui_.MainCaption(), "Download: 0,01 KByte");
}

// A path that differs in case only is another path; the server's may be taken over.
TEST_F(SVDataTest, TheServerPathIsTakenOverOrNothingChanges) {
  // Only the case differs from the later local path, yet the check treats the two as a mismatch.
  // Two answers of No leave both the local and the server path unchanged.
  Local("Data-Path", "c:\\daten\\svdata");
  ui_.AnswerMessage(Ui::Answer::No);
  ui_.AnswerMessage(Ui::Answer::Yes);
  check_.CheckSVData();  // the server keeps the lower-case path
  Local("Data-Path", "C:\\Daten\\SVDATA");
  ui_.AnswerMessage(Ui::Answer::No);
  ui_.AnswerMessage(Ui::Answer::No);
  check_.CheckSVData();
  EXPECT_EQ(DataPath(), "C:\\Daten\\SVDATA");
  EXPECT_EQ(ServerPath(), "c:\\daten\\svdata");

  // A single Yes to the first question copies the server's lower-case path into the local
  // registry; no second question is asked.
  ui_.AnswerMessage(Ui::Answer::Yes);
  check_.CheckSVData();
  EXPECT_EQ(DataPath(), "c:\\daten\\svdata");
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Die Einstellung für den SVData-Pfad auf diesem Rechner wurde geändert.");
}

// An unreachable server answers nothing, which never replaces the local path.
TEST_F(SVDataTest, AnUnreachableServerErasesNothing) {
  // With the server stopped its reply is empty. Taking that over is refused, so the local path
  // survives and the failure is reported.
  server_.Stop();
  ui_.AnswerMessage(Ui::Answer::Yes);
  check_.CheckSVData();
  EXPECT_EQ(DataPath(), "C:\\Daten\\SVDATA");
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Das Ändern der Einstellung für den SVData-Pfad auf diesem Rechner ist "
            "fehlgeschlagen.");
}

TEST_F(SVDataTest, BlanksAmpersandsAndUmlautsTravelEncoded) {
  // The peer answers with an empty 200 and keeps each raw request. This shows one GET carrying the
  // local path and the customer number.
  testing::RawPeer peer({{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}});
  Server("http://127.0.0.1:" + std::to_string(peer.Port()));
  Local("KDNR", "Müller & Co");
  Local("Data-Path", "C:\\Daten Büro\\SVDATA");
  check_.CheckSVData();
  ASSERT_EQ(peer.Requests().size(), 1u);
  // rfind at position 0 checks for a prefix. Blanks become '+', ':' becomes %3A, '\' becomes %5C,
  // '&' becomes %26, and ü becomes the single byte %FC rather than a UTF-8 pair.
  EXPECT_EQ(peer.Requests()[0].rfind("GET /kr32/svdata.asp?SVData=C%3A%5CDaten+B%FCro%5CSVDATA"
                                     "&CustomerID=M%FCller+%26+Co HTTP/1.0\r\n",
                                     0),
            0u)
      << peer.Requests()[0];
}

TEST_F(SVDataTest, ChoosingANewDirectory) {
  // Traced through the cases: a chosen "Daten" gets "\SVDATA" appended, "Daten/svdata" is stored
  // as chosen, keeping its lower case, and "SVDATA/" becomes "C:\SVDATA" with nothing added.
  const struct {
    std::string chosen;  // below C:, as the picker gives it
    std::string stored;
  } cases[] = {
      {"Daten/", "C:\\Daten\\SVDATA"},
      {"Daten/svdata", "C:\\Daten\\svdata"},
      {"SVDATA/", "C:\\SVDATA"},
  };
  for (const auto& c : cases) {
    // Each call uses up one Ok for its message and one picked folder. The folder is created on the
    // host so that it exists when the choice is stored.
    ui_.AnswerMessage(Ui::Answer::Ok);
    ui_.AnswerFolder(machine_.Host(c.chosen));
    std::filesystem::create_directories(machine_.Host(c.chosen));
    check_.SVDataChange();
    EXPECT_EQ(DataPath(), c.stored) << c.chosen;
    EXPECT_EQ(ui_.Messages().back(), "VelmoraST|Der Pfad für SVdata wurde geändert.");
  }
  // The first picker shows the prompt, opens at the host form of the current path and is rooted at
  // the devices folder.
  EXPECT_EQ(ui_.FolderPickers().front(), "Bitte geben Sie den neuen Pfad für SVData an|" +
                                             *machine_.Paths().ToHost("C:\\Daten\\SVDATA") + "|" +
                                             machine_.Paths().DevicesFolder());

  // Cancelling the picker, and declining the question.
  ui_.AnswerMessage(Ui::Answer::Ok);
  // No folder is queued, so the picker returns nothing and the user is asked to try again.
  check_.SVDataChange();
  EXPECT_EQ(ui_.Messages().back(),
            "VelmoraST|Sie haben keinen Pfad für SVdata angegeben. Bitte versuchen Sie es "
            "nochmal.");
  // No Ok is queued either, so the call stops after its first message and the path from the last
  // case stays.
  const size_t asked = ui_.Messages().size();
  check_.SVDataChange();
  EXPECT_EQ(ui_.Messages().size(), asked + 1);
  EXPECT_EQ(DataPath(), "C:\\SVDATA");
}

}  // namespace
}  // namespace velmora
