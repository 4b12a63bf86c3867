/*
 * Drives RegCommand in-process against a test machine's registry and disk, then runs the built
 * program through a shell to see how it picks and guards its machine. Reg feeds a prepared answer
 * text as standard input for Yes/No prompts and returns the code, stdout and stderr. Stored reads
 * a value's raw bytes back, or the text <missing> when the query fails. The checks cover value
 * byte layouts, bad input, query output, prompts, deletes, export files, and refusals caused by
 * damaged hives, permissions and failing disk steps.
 */
#include "tools/RegCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/Hive.h"
#include "platform/registry/WineRegistry.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class RegCommandTest : public ::testing::Test {
 protected:
  // An empty answer text leaves the prompt unanswered, which the delete test shows is taken as no.
  Outcome Reg(const std::vector<std::string>& arguments, const std::string& answers = "") {
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    RegCommand command(registry_, machine_.Disk());
    const int code = command.Run(arguments, in, out, err);
    return {code, out.str(), err.str()};
  }

  Bytes Stored(int32_t root, const std::string& path, const std::string& name) {
    uint32_t type = 0;
    Bytes data;
    return registry_.QueryValue(root, path, name, type, data) == 0 ? data : "<missing>";
  }

  testing::TestMachine machine_;
  WineRegistry& registry_ = machine_.Registry();
};

TEST_F(RegCommandTest, AddStoresEveryType) {
  // String values are UTF-16LE with a two-byte terminator. 0x1A is 26 and 300 is 0x012C, stored
  // little-endian as 1a 00 00 00 and 2c 01 00 00; reg_dword shows that type names ignore case.
  // Each multi-string item ends in two zero bytes and the list in two more, hence four zero bytes
  // at the end; /s swaps the separator for #.
  const struct {
    std::vector<std::string> arguments;
    Bytes stored;
  } cases[] = {
      {{"/v", "KDNR", "/t", "REG_SZ", "/d", "12345"}, CodePage::Utf8ToUtf16Le("12345") + "\0\0"s},
      {{"/v", "Count", "/t", "reg_dword", "/d", "0x1A"}, "\x1a\0\0\0"s},
      {{"/v", "Dec", "/t", "REG_DWORD", "/d", "300"}, "\x2c\x01\0\0"s},
      {{"/v", "Q", "/t", "REG_QWORD", "/d", "1"}, "\x01\0\0\0\0\0\0\0"s},
      {{"/v", "Bin", "/t", "REG_BINARY", "/d", "00ff10"}, "\x00\xff\x10"s},
      {{"/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "a\\0b"},
       CodePage::Utf8ToUtf16Le("a") + "\0\0"s + CodePage::Utf8ToUtf16Le("b") + "\0\0\0\0"s},
      {{"/v", "Sep", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "x#y"},
       CodePage::Utf8ToUtf16Le("x") + "\0\0"s + CodePage::Utf8ToUtf16Le("y") + "\0\0\0\0"s},
      {{"/ve", "/d", "standard"}, CodePage::Utf8ToUtf16Le("standard") + "\0\0"s},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"add", "HKLM\\Software\\Velmora\\Sortiva"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // /f answers any overwrite question in advance, so no prompt waits on the empty input.
    arguments.push_back("/f");
    const Outcome outcome = Reg(arguments);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "The operation completed successfully.\n");
    // /ve names the default value, which is read back under the empty name.
    const std::string name = c.arguments[0] == "/ve" ? "" : c.arguments[1];
    EXPECT_EQ(Stored(hkey::LocalMachine, "Software\\Velmora\\Sortiva", name), c.stored) << name;
  }
  // The HKLM values land in system.reg. Parsing and serializing it must give back the same bytes.
  const std::string hive = testing::ReadFile(machine_.Root() + "/system.reg");
  const auto parsed = Hive::Parse(hive, 0);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Serialize(), hive);
}

TEST_F(RegCommandTest, RefusesBadInput) {
  // 4294967296 is 2^32, one above the largest DWORD, so it is refused like non-digits; REG_FLOAT
  // is no known type. Syntax errors add a usage line for the sub-command; a missing key does not.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"add", "HKXX\\Software"}, "ERROR: Invalid key name.\nType \"REG ADD /?\" for usage.\n"},
      {{"add", "HKLM\\S", "/v", "x", "/t", "REG_DWORD", "/d", "abc", "/f"},
       "ERROR: Invalid syntax.\nType \"REG ADD /?\" for usage.\n"},
      {{"add", "HKLM\\S", "/v", "x", "/t", "REG_DWORD", "/d", "4294967296", "/f"},
       "ERROR: Invalid syntax.\nType \"REG ADD /?\" for usage.\n"},
      {{"add", "HKLM\\S", "/t", "REG_FLOAT", "/f"},
       "ERROR: Invalid syntax.\nType \"REG ADD /?\" for usage.\n"},
      {{"query", "HKLM\\S", "/bogus"},
       "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
      {{"query"}, "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
      {{"query", "HKLM\\Software\\Missing"},
       "ERROR: The system was unable to find the specified registry key or value.\n"},
      {{"delete", "HKCU\\Missing", "/f"},
       "ERROR: The system was unable to find the specified registry key or value.\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Reg(c.arguments);
    EXPECT_EQ(outcome.code, 1) << c.message;
    EXPECT_EQ(outcome.err, c.message);
  }
}

TEST_F(RegCommandTest, QueryListsValuesAndSubkeys) {
  Reg({"add", "HKCU\\Software\\V", "/v", "Name", "/d", "Wert", "/f"});
  Reg({"add", "HKCU\\Software\\V", "/v", "Num", "/t", "REG_DWORD", "/d", "26", "/f"});
  Reg({"add", "HKCU\\Software\\V\\Sub", "/ve", "/d", "x", "/f"});
  // Without /s a subkey shows only as its own header line. The DWORD 26 prints as 0x1a, and values
  // are indented four spaces with four spaces between name, type and data.
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\V"}).out,
            "\nHKEY_CURRENT_USER\\Software\\V\n"
            "    Name    REG_SZ    Wert\n"
            "    Num    REG_DWORD    0x1a\n"
            "\nHKEY_CURRENT_USER\\Software\\V\\Sub\n");
  // The full root name works as well as HKCU. /v num finds Num but prints the stored spelling.
  EXPECT_EQ(Reg({"query", "HKEY_CURRENT_USER\\Software\\V", "/v", "num"}).out,
            "\nHKEY_CURRENT_USER\\Software\\V\n    Num    REG_DWORD    0x1a\n");
  // /s also lists the subkey's values, with the default one shown as (Default).
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\V", "/s"}).out,
            "\nHKEY_CURRENT_USER\\Software\\V\n"
            "    Name    REG_SZ    Wert\n"
            "    Num    REG_DWORD    0x1a\n"
            "\nHKEY_CURRENT_USER\\Software\\V\\Sub\n"
            "    (Default)    REG_SZ    x\n");
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\V", "/v", "Gone"}).code, 1);
}

TEST_F(RegCommandTest, QuestionsWithoutForce) {
  Reg({"add", "HKCU\\Q", "/v", "v", "/d", "old", "/f"});
  // The answer comes from the stream and is not echoed, so the cancel message follows the question
  // on the same line.
  Outcome outcome = Reg({"add", "HKCU\\Q", "/v", "v", "/d", "new"}, "no\n");
  EXPECT_EQ(outcome.out,
            "Value v exists, overwrite (Yes/No)? The operation was canceled by the user.\n");
  EXPECT_EQ(Stored(hkey::CurrentUser, "Q", "v"), CodePage::Utf8ToUtf16Le("old") + "\0\0"s);
  outcome = Reg({"add", "HKCU\\Q", "/v", "v", "/d", "new"}, "yes\n");
  EXPECT_EQ(Stored(hkey::CurrentUser, "Q", "v"), CodePage::Utf8ToUtf16Le("new") + "\0\0"s);

  // With no input the delete is not done, while y counts as yes.
  outcome = Reg({"delete", "HKCU\\Q", "/v", "v"}, "");
  EXPECT_NE(Stored(hkey::CurrentUser, "Q", "v"), "<missing>");
  outcome = Reg({"delete", "HKCU\\Q", "/v", "v"}, "y\n");
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(Stored(hkey::CurrentUser, "Q", "v"), "<missing>");
}

TEST_F(RegCommandTest, DeleteRemovesKeyTreesAndValues) {
  Reg({"add", "HKCU\\T\\A\\B", "/v", "x", "/d", "1", "/f"});
  Reg({"add", "HKCU\\T\\C", "/f"});
  Reg({"add", "HKCU\\T", "/v", "one", "/d", "1", "/f"});
  Reg({"add", "HKCU\\T", "/v", "two", "/d", "2", "/f"});
  // /va removes only the values of T itself; the tree below stays, as OpenKey on T\A\B still
  // succeeds.
  EXPECT_EQ(Reg({"delete", "HKCU\\T", "/va", "/f"}).code, 0);
  EXPECT_EQ(Stored(hkey::CurrentUser, "T", "one"), "<missing>");
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "T\\A\\B"), 0);
  // Without /v or /va, the key goes together with all its subkeys.
  EXPECT_EQ(Reg({"delete", "HKCU\\T", "/f"}).code, 0);
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "T"), winerror::FileNotFound);
}

TEST_F(RegCommandTest, ExportWritesARegistryEditorFile) {
  Reg({"add", "HKCU\\Software\\E", "/v", "Path", "/d", "C:\\x \"y\"", "/f"});
  Reg({"add", "HKCU\\Software\\E", "/v", "N", "/t", "REG_DWORD", "/d", "1", "/f"});
  Reg({"add", "HKCU\\Software\\E\\Sub", "/v", "B", "/t", "REG_BINARY", "/d", "0102", "/f"});
  const std::string file = machine_.Folder() + "/out.reg";
  const Outcome outcome = Reg({"export", "HKCU\\Software\\E", file});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  const std::string bytes = testing::ReadFile(file);
  // The file is UTF-16LE behind an FF FE byte order mark, with CRLF line ends.
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // N comes before Path although Path was added first. Backslashes and quotes in data get a
  // backslash, and binary data is written as hex: with commas.
  EXPECT_EQ(CodePage::Utf16LeToUtf8(bytes.substr(2)),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\E]\r\n"
            "\"N\"=dword:00000001\r\n"
            "\"Path\"=\"C:\\\\x \\\"y\\\"\"\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\E\\Sub]\r\n"
            "\"B\"=hex:01,02\r\n\r\n");
  // An existing target needs /y or a yes answer.
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\E", file}, "n\n").out,
            "File " + file +
                " already exists. Overwrite (Yes/No)? The operation was canceled by the user.\n");

  // On a full disk the file stays as it was.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::ReplaceWith, ENOSPC);
  const Outcome full = Reg({"export", "HKCU\\Software\\E\\Sub", file, "/y"});
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.err,
            "ERROR: Unable to write to the file " + file + ".\nNo space left on device\n");
  EXPECT_EQ(testing::ReadFile(file), bytes);

  // A device is written into, never replaced by a regular file.
  machine_.Disk().Heal();
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\E", "/dev/null", "/y"}).code, 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// The program itself on a fresh default machine: add, then query.
// A hive that cannot be used says why, and stays as it was.
TEST_F(RegCommandTest, RefusalsSayWhy) {
  const std::string user = machine_.Root() + "/user.reg";
  const std::vector<std::string> add = {"add", "HKCU\\Software\\Velmora", "/v", "KDNR", "/d", "1",
                                        "/f"};
  // A misspelled header makes the hive unreadable. Add and query both refuse, and neither may
  // rewrite the damaged file.
  std::ofstream(user, std::ios::binary) << "WINE REGISTRY Versio 2\n[Software] 1\n";
  const std::string damaged = testing::ReadFile(user);
  const Outcome refused = Reg(add);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "ERROR: The configuration registry database is corrupt.\n");
  EXPECT_EQ(Reg({"query", "HKCU\\Software"}).err,
            "ERROR: The configuration registry database is corrupt.\n");
  EXPECT_EQ(testing::ReadFile(user), damaged);

  // With the hive gone, add creates a fresh one, giving the next step a file to restrict.
  std::filesystem::remove(user);
  ASSERT_EQ(Reg(add).code, 0);
  // The file is readable only by its owner, so the next add is refused and names the hive.
  std::filesystem::permissions(user, std::filesystem::perms::owner_read);
  EXPECT_EQ(Reg(add).err,
            "ERROR: Access is denied.\n" + user + " may not be written by this user\n");

  // A machine on a read-only disk is read, and a write says why it cannot be.
  std::filesystem::permissions(user, std::filesystem::perms::owner_all);
  // Taking the registry lock fails with EROFS. A write is refused naming the lock file, while the
  // query below still succeeds without the lock.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::TakeLock, EROFS);
  EXPECT_EQ(Reg(add).err, "ERROR: Access is denied.\n" + machine_.Root() +
                              "/.velmora-registry.lock: Read-only file system\n");
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Velmora"}).code, 0);
}

// A machine that WINEPREFIX names must be there: a mistyped one is refused, never created.
TEST(VelmoraMachine, AMissingNamedMachineIsRefused) {
  testing::TempFolder home;
  const std::string root = home.Path() + "/wine-tippfehler";
  // VELMORA_MACHINE is a string literal macro joined to the neighbouring literals; 2>&1 merges
  // stderr so the message is captured.
  const std::string command = "WINEPREFIX='" + root + "' HOME='" + home.Path() +
                              "' " VELMORA_MACHINE " reg query HKLM\\Software 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // If popen fails, -1 is passed, so the status check fails.
  EXPECT_EQ(WEXITSTATUS(pipe ? pclose(pipe) : -1), 1);
  EXPECT_EQ(output, "FEHLER: Die Maschine " + root + ", die WINEPREFIX nennt, gibt es nicht.\n");
  // The refusal must not create the named folder.
  EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(VelmoraMachine, AddThenQueryOnAFreshDefaultMachine) {
  testing::TempFolder home;
  // env -u removes WINEPREFIX, so the default machine under XDG_DATA_HOME is used, at
  // data/velmora/machine as checked below.
  const std::string program = "env -u WINEPREFIX HOME='" + home.Path() + "' XDG_DATA_HOME='" +
                              home.Path() + "/data' " VELMORA_MACHINE " ";
  const std::string run = program + "reg ";
  const auto shell = [](const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return std::make_pair(WEXITSTATUS(status), output);
  };
  auto [code, output] =
      shell(run + "add \"HKLM\\Software\\Velmora\\Sortiva\" /v KDNR /t REG_SZ /d 12345 /f");
  EXPECT_EQ(code, 0) << output;
  std::tie(code, output) = shell(run + "query \"HKLM\\Software\\Velmora\\Sortiva\"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output,
            "\nHKEY_LOCAL_MACHINE\\Software\\Velmora\\Sortiva\n    KDNR    REG_SZ    12345\n");
  std::tie(code, output) = shell(run + "query \"HKLM\\Software\\Nothing\"");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(output, "ERROR: The system was unable to find the specified registry key or value.\n");

  const std::string machine = home.Path() + "/data/velmora/machine";
  std::tie(code, output) = shell(program + "path \"C:\\Windows\"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(output, machine + "/dosdevices/c:/windows\n");
  std::tie(code, output) = shell(program + "sysinfo");
  EXPECT_EQ(code, 0);
  EXPECT_NE(output.find("Windows version       : 10.0.19045 (NT)"), std::string::npos) << output;

  const std::string hive = testing::ReadFile(machine + "/system.reg");
  const auto parsed = Hive::Parse(hive, 0);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Serialize(), hive);
  // Backslashes in key names appear doubled in the hive file.
  EXPECT_NE(hive.find("[Software\\\\Velmora\\\\Sortiva]"), std::string::npos);
}

}  // namespace
}  // namespace velmora
