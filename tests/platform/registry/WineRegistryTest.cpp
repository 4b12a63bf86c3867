/*
 * Tests WineRegistry, which keeps registry keys in the text hive files of a Wine prefix
 * (system.reg, user.reg, userdef.reg) under a TestMachine's root and writes changes back to them.
 * The helpers Put, Get and Subkeys wrap the raw calls: Put creates the key and then sets a text
 * value, Get decodes a stored text, Subkeys enumerates by index. The tests cover how root keys map
 * to hives and links, the merged classes root, listing and deletion rules, writes from two
 * processes, refusal while a Wine server holds the prefix, and hive files that are damaged,
 * unusual, linked or on a full disk.
 */
#include "platform/registry/WineRegistry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "codec/CodePage.h"
#include "fixtures/TestMachine.h"
#include "platform/machine/Machine.h"
#include "platform/registry/Hive.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The bytes of a stored text: UTF-16LE plus a two-byte null.
Bytes Sz(const std::string& text) {
  return CodePage::Utf8ToUtf16Le(text) + "\0\0"s;
}

class WineRegistryTest : public ::testing::Test {
 protected:
  std::string Get(int32_t root, const std::string& path, const std::string& name) {
    uint32_t type = 0;
    Bytes data;
    if (registry_.QueryValue(root, path, name, type, data) != 0) return "<missing>";
    // Drops the two-byte null before decoding; any query error reads as <missing>.
    return CodePage::Utf16LeToUtf8(data.substr(0, data.size() - 2));
  }

  int32_t Put(int32_t root, const std::string& path, const std::string& name,
              const std::string& text) {
    const int32_t created = registry_.CreateKey(root, path);
    // The first nonzero code wins: a CreateKey failure is returned without trying SetValue.
    return created ? created : registry_.SetValue(root, path, name, regType::Sz, Sz(text));
  }

  std::vector<std::string> Subkeys(int32_t root, const std::string& path) {
    std::vector<std::string> names;
    std::string name;
    // Stops at the first nonzero answer, so a missing key gives an empty list just as the end of
    // the list does.
    for (uint32_t i = 0; registry_.EnumKey(root, path, i, name) == 0; ++i) names.push_back(name);
    return names;
  }

  testing::TestMachine machine_;
  // Members initialise in order: root_ and registry_ refer into machine_, which is declared first.
  const std::string& root_ = machine_.Root();
  WineRegistry& registry_ = machine_.Registry();
};

TEST_F(WineRegistryTest, WritesLandInTheHiveFilesAsValidWineFormat) {
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "KDNR", "12345"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished", "1"), 0);
  ASSERT_EQ(Put(hkey::Users, ".DEFAULT\\Software\\X", "v", "d"), 0);
  // Key and value names are found regardless of case.
  EXPECT_EQ(Get(hkey::LocalMachine, "software\\VELMORA\\sortiva", "kdnr"), "12345");

  // Each hive file must parse and serialise back to the identical text, so a save leaves exactly
  // the format the parser reads; key paths in the file are relative to the hive, with their
  // backslashes doubled.
  const auto check = [&](const char* file, const char* needle) {
    const std::string text = testing::ReadFile(root_ + "/" + file);
    const auto hive = Hive::Parse(text, 0);
    ASSERT_TRUE(hive) << file;
    EXPECT_EQ(hive->Serialize(), text) << file;
    EXPECT_NE(text.find(needle), std::string::npos) << file;
  };
  // Machine writes land in system.reg, current-user writes in user.reg and HKEY_USERS\.DEFAULT in
  // userdef.reg.
  check("system.reg", "[Software\\\\Velmora\\\\Sortiva] ");
  check("user.reg", "\"SetupFinished\"=\"1\"");
  check("userdef.reg", "[Software\\\\X] ");

  // A second registry object sees the change on disk.
  WineRegistry other(root_);
  uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(
      other.QueryValue(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished", type, data),
      0);
}

TEST_F(WineRegistryTest, RootsMapToTheirHives) {
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\U", "v", "user"), 0);
  // The current user is the subkey kUserSid of HKEY_USERS, so a value written through one reads
  // through the other.
  EXPECT_EQ(Get(hkey::Users, std::string(WineRegistry::kUserSid) + "\\Software\\U", "v"), "user");
  // HKEY_USERS holds exactly these two subkeys.
  EXPECT_EQ(Subkeys(hkey::Users, ""),
            (std::vector<std::string>{".Default", WineRegistry::kUserSid}));
  // HKEY_CURRENT_CONFIG is the Hardware Profiles\Current key under the machine's ControlSet001.
  ASSERT_EQ(Put(hkey::CurrentConfig, "Software\\Fonts", "LogPixels", "96"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine,
                "System\\ControlSet001\\Hardware Profiles\\Current\\Software\\Fonts", "LogPixels"),
            "96");
  // The performance and dynamic-data roots hold nothing here, a root number outside the known ones
  // is an invalid parameter, and a SID other than kUserSid is not found under HKEY_USERS.
  for (const int32_t root : {hkey::PerformanceData, hkey::DynData}) {
    EXPECT_EQ(registry_.OpenKey(root, ""), winerror::FileNotFound);
  }
  EXPECT_EQ(registry_.OpenKey(0x7FFFFFFF, "x"), winerror::InvalidParameter);
  EXPECT_EQ(registry_.OpenKey(hkey::Users, "S-1-5-18"), winerror::FileNotFound);
}

TEST_F(WineRegistryTest, LinksAreFollowed) {
  // CurrentControlSet is a link to ControlSet001: a write through it lands in the target, and
  // listing it, in any case, gives the target's subkeys.
  ASSERT_EQ(Put(hkey::LocalMachine, "System\\CurrentControlSet\\Services\\Velmora", "Start", "2"),
            0);
  EXPECT_EQ(Get(hkey::LocalMachine, "System\\ControlSet001\\Services\\Velmora", "Start"), "2");
  EXPECT_EQ(Subkeys(hkey::LocalMachine, "SYSTEM\\currentcontrolset"),
            Subkeys(hkey::LocalMachine, "System\\ControlSet001"));
}

TEST_F(WineRegistryTest, ClassesRootMergesUserOverMachine) {
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Classes\\.sv", "", "Sortiva.Document"), 0);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Classes\\.sv", "Content Type", "application/x-sv"),
            0);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Classes\\.sv", "", "User.Document"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Classes\\.only", "", "mine"), 0);

  // Through the classes root a value both hives have comes from the user, one only the machine has
  // still shows, and the listing is the union of both.
  EXPECT_EQ(Get(hkey::ClassesRoot, ".sv", ""), "User.Document");
  EXPECT_EQ(Get(hkey::ClassesRoot, ".sv", "Content Type"), "application/x-sv");
  EXPECT_EQ(Subkeys(hkey::ClassesRoot, ""), (std::vector<std::string>{".only", ".sv"}));

  // A key the user has (alone or beside the machine): the write goes to the user's copy, so
  // a read through HKEY_CLASSES_ROOT shows it. A key only the machine has: to the machine.
  ASSERT_EQ(Put(hkey::ClassesRoot, ".sv", "", "Changed.Document"), 0);
  EXPECT_EQ(Get(hkey::ClassesRoot, ".sv", ""), "Changed.Document");
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Classes\\.sv", ""), "Changed.Document");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.sv", ""), "Sortiva.Document");
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Classes\\.machine", "", "m"), 0);
  ASSERT_EQ(Put(hkey::ClassesRoot, ".machine", "New", "m"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.machine", "New"), "m");
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Classes\\.machine", "New"), "<missing>");
  ASSERT_EQ(Put(hkey::ClassesRoot, ".only", "New", "u"), 0);
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Classes\\.only", "New"), "u");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.only", "New"), "<missing>");
  // A key neither hive has is created on the machine's side.
  ASSERT_EQ(Put(hkey::ClassesRoot, ".new", "", "x"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.new", ""), "x");
}

TEST_F(WineRegistryTest, EnumerationAndDeletion) {
  for (const char* name : {"b", "A", "c"})
    ASSERT_EQ(registry_.CreateKey(hkey::CurrentUser, std::string("E\\") + name), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "E\\A\\deep", "v", "1"), 0);
  // Listed in sorted order, not in the order of creation (b, A, c).
  EXPECT_EQ(Subkeys(hkey::CurrentUser, "E"), (std::vector<std::string>{"A", "b", "c"}));
  std::string name;
  // Index 3 is one past the last of three keys and answers NoMoreItems; a missing key answers
  // FileNotFound.
  EXPECT_EQ(registry_.EnumKey(hkey::CurrentUser, "E", 3, name), winerror::NoMoreItems);
  EXPECT_EQ(registry_.EnumKey(hkey::CurrentUser, "Missing", 0, name), winerror::FileNotFound);

  // A key that still has a subkey is refused with AccessDenied; once deep is gone it deletes, and
  // a second delete finds nothing.
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), winerror::AccessDenied);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A\\deep"), 0);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), 0);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), winerror::FileNotFound);
  EXPECT_EQ(Subkeys(hkey::CurrentUser, "E"), (std::vector<std::string>{"b", "c"}));

  ASSERT_EQ(Put(hkey::CurrentUser, "E\\b", "x", "1"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "E\\b", "longer name", "12345"), 0);
  RegistryKeyInfo info;
  // longestValueName is 11, the characters of "longer name"; longestData is 12, the 10 bytes of
  // 12345 as UTF-16LE plus its 2-byte null.
  ASSERT_EQ(registry_.QueryInfo(hkey::CurrentUser, "E\\b", info), 0);
  EXPECT_EQ(info.values, 2u);
  EXPECT_EQ(info.longestValueName, 11u);
  EXPECT_EQ(info.longestData, 12u);
  // Value names match without regard to case: X deletes x.
  EXPECT_EQ(registry_.DeleteValue(hkey::CurrentUser, "E\\b", "X"), 0);
  EXPECT_EQ(registry_.DeleteValue(hkey::CurrentUser, "E\\b", "X"), winerror::FileNotFound);
}

// Two processes writing different values in a loop: neither loses the other's updates.
TEST_F(WineRegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kWrites = 40;
  ASSERT_EQ(registry_.CreateKey(hkey::LocalMachine, "Software\\Race"), 0);
  std::vector<pid_t> children;
  for (const char* writer : {"first", "second"}) {
    // Each child writes through its own WineRegistry on the same root, so only the hive file is
    // shared between the processes.
    const pid_t child = fork();
    if (child == 0) {
      WineRegistry mine(root_);
      for (int i = 0; i < kWrites; ++i) {
        const std::string name = std::string(writer) + std::to_string(i);
        if (mine.SetValue(hkey::LocalMachine, "Software\\Race", name, regType::Sz, Sz("x")) != 0) {
          // The child reports through its exit status and leaves with _exit, so it runs none of
          // the parent's exit handlers or test teardown.
          _exit(1);
        }
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryKeyInfo info;
  ASSERT_EQ(registry_.QueryInfo(hkey::LocalMachine, "Software\\Race", info), 0);
  // 80 values means each save kept the other process's values instead of writing over them from an
  // older copy of the file.
  EXPECT_EQ(info.values, 2u * kWrites);
}

// A Wine server that holds the prefix for as long as the test says.
class HeldPrefix : public WineServerProbe {
 public:
  // Reports a running server only while held is set and only for the stored root, so any other
  // prefix stays writable.
  bool Running(const std::string& machineRoot) const override {
    return held && machineRoot == root;
  }
  std::string root;
  bool held = false;
};

TEST_F(WineRegistryTest, WritesAreRefusedWhileAWineServerHoldsThePrefix) {
  HeldPrefix server;
  server.root = root_;
  // Built with the host file system and this probe; the fixture's registry_ is not used in this
  // test.
  WineRegistry registry(root_, HostFileSystem::Host(), server);
  const auto put = [&](const std::string& path) {
    const int32_t created = registry.CreateKey(hkey::CurrentUser, path);
    return created ? created
                   : registry.SetValue(hkey::CurrentUser, path, "v", regType::Sz, Sz("1"));
  };
  ASSERT_EQ(put("Software\\Before"), 0);

  server.held = true;
  // While held, a write is refused with AccessDenied and a reason naming a running Windows
  // program; reads still answer, and the value refused during the hold is absent afterwards.
  EXPECT_EQ(put("Software\\During"), winerror::AccessDenied);
  EXPECT_NE(registry.LastDenialReason().find("running Windows program"), std::string::npos);
  uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(registry.QueryValue(hkey::CurrentUser, "Software\\Before", "v", type, data), 0);
  EXPECT_EQ(registry.LastDenialReason(), "");  // every call clears it
  EXPECT_NE(registry.QueryValue(hkey::CurrentUser, "Software\\During", "v", type, data), 0);

  server.held = false;
  EXPECT_EQ(put("Software\\After"), 0);
}

// Replaces the file with exactly the given bytes; the temporary stream flushes and closes at the
// end of the statement.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A user.reg that cannot be read or parsed: every access answers with its error, HKLM goes on
// working, and no write replaces the file.
TEST_F(WineRegistryTest, DamagedHivesAreNeverReplaced) {
  const std::string valid = testing::ReadFile(root_ + "/user.reg");
  std::string deep = "WINE REGISTRY Version 2\n\n[k";
  for (int i = 1; i < 40000; ++i) deep += "\\\\k";
  deep += "] 1700000000\n";
  const struct {
    const char* label;
    std::string text;
    int32_t error;
    size_t line;  // where reading stopped, as the report names it
  } cases[] = {
      {"damaged first line", "WINE REGISTRY Versio 2\n" + valid.substr(valid.find('\n') + 1),
       winerror::RegistryCorrupt, 1},
      {"byte-order mark", "\xEF\xBB\xBF" + valid, winerror::RegistryCorrupt, 1},
      {"foreign format", "REGEDIT4\n\n[HKEY_CURRENT_USER\\x]\n\"a\"=\"b\"\n",
       winerror::RegistryCorrupt, 1},
      {"keys 40,000 levels deep", deep, winerror::RegistryCorrupt, 3},
  };
  // With the fixture's hives intact, nothing is reported damaged.
  EXPECT_TRUE(registry_.Damaged().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(root_ + "/user.reg", c.text);
    // Damaged() reflects the file as it is now, naming it and the line where reading stopped: 1
    // for the three bad headers.
    const auto damaged = registry_.Damaged();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].file, root_ + "/user.reg");
    EXPECT_EQ(damaged[0].line, c.line);
    EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "Environment"), c.error);
    uint32_t type = 0;
    Bytes data;
    EXPECT_EQ(registry_.QueryValue(hkey::CurrentUser, "Environment", "TEMP", type, data), c.error);
    EXPECT_EQ(Put(hkey::CurrentUser, "Software\\New", "v", "1"), c.error);
    EXPECT_EQ(registry_.DeleteTree(hkey::CurrentUser, "Environment"), c.error);
    EXPECT_EQ(Put(hkey::ClassesRoot, ".x", "", "1"), c.error);  // reads the user's classes too
    EXPECT_EQ(testing::ReadFile(root_ + "/user.reg"), c.text);
    EXPECT_EQ(Put(hkey::LocalMachine, "Software\\Still", "v", "1"), 0);
  }

  // A hive that cannot be read at all (here: a folder in its place) answers 5.
  fs::remove(root_ + "/user.reg");
  fs::create_directory(root_ + "/user.reg");
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "Environment"), winerror::AccessDenied);
  EXPECT_EQ(Put(hkey::CurrentUser, "Software\\New", "v", "1"), winerror::AccessDenied);
  EXPECT_TRUE(fs::is_directory(root_ + "/user.reg"));
  ASSERT_EQ(registry_.Damaged().size(), 1u);
  EXPECT_EQ(registry_.Damaged()[0].line, 0u);
}

// What is no regular file in a hive's place answers 1009 at once: a FIFO that nobody writes,
// a link to an endless device. Neither is waited for, read or replaced.
TEST_F(WineRegistryTest, AHiveThatIsNoRegularFileIsCorrupt) {
  const std::string path = root_ + "/user.reg";
  const auto answersAtOnce = [&](const char* label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "Environment"), winerror::RegistryCorrupt);
    EXPECT_EQ(Put(hkey::CurrentUser, "Software\\New", "v", "1"), winerror::RegistryCorrupt);
    EXPECT_EQ(Put(hkey::LocalMachine, "Software\\Still", "v", "1"), 0);
  };
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  answersAtOnce("FIFO");
  EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
  fs::remove(path);
  fs::create_symlink("/dev/zero", path);
  answersAtOnce("link to /dev/zero");
  EXPECT_TRUE(fs::is_symlink(path));
}

// A write on a full disk answers 1016 and changes nothing; once there is room it goes through.
TEST_F(WineRegistryTest, AFullDiskRefusesTheWriteAndKeepsTheHive) {
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Velmora", "KDNR", "1"), 0);
  const std::string before = testing::ReadFile(root_ + "/system.reg");
  // Only the ReplaceWith operation fails; since the old 1 still reads back, the refused write left
  // the loaded values unchanged too, not only the file.
  machine_.Disk().Fail(testing::FailingFileSystem::Operation::ReplaceWith, ENOSPC);
  EXPECT_EQ(Put(hkey::LocalMachine, "Software\\Velmora", "KDNR", "2"), winerror::RegistryIoFailed);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Velmora", "KDNR"), "1");
  EXPECT_EQ(testing::ReadFile(root_ + "/system.reg"), before);
  // After Heal the same write goes through.
  machine_.Disk().Heal();
  EXPECT_EQ(Put(hkey::LocalMachine, "Software\\Velmora", "KDNR", "2"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Velmora", "KDNR"), "2");
}

// A hive larger than what is read or written at a time loads and saves whole.
TEST_F(WineRegistryTest, ALargeHiveLoadsAndSavesWhole) {
  {
    // Each appended block is at least 184 bytes, so 4000 of them add over 736000 bytes; the block
    // scope flushes and closes the stream before the registry reads the file.
    std::ofstream hive(root_ + "/system.reg", std::ios::app);
    for (int i = 0; i < 4000; ++i) {
      hive << "\n[Software\\\\Bench\\\\Key" << i << "] 1700000000\n#time=1da1747c67fd687\n"
           << "\"Path\"=\"C:\\\\Programme\\\\" << std::string(100, 'x') << i << "\"\n";
    }
  }
  // Writing to the last appended key needs the whole file loaded and then saved.
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Bench\\Key3999", "Run", "1"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Bench\\Key0", "Path"),
            "C:\\Programme\\" + std::string(100, 'x') + "0");
  const std::string text = testing::ReadFile(root_ + "/system.reg");
  // Even past 600000 bytes the saved file must parse and serialise back to itself.
  EXPECT_GT(text.size(), 600000u);
  const auto hive = Hive::Parse(text, 0);
  ASSERT_TRUE(hive);
  EXPECT_EQ(hive->Serialize(), text);
  EXPECT_EQ(Subkeys(hkey::LocalMachine, "Software\\Bench").size(), 4000u);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Bench\\Key3999", "Run"), "1");
}

// A hive that is a link to a hive elsewhere is changed there; the link stays a link.
TEST_F(WineRegistryTest, AHiveLinkIsWrittenThrough) {
  const std::string path = root_ + "/user.reg";
  const std::string elsewhere = root_ + "/elsewhere";
  fs::create_directory(elsewhere);
  fs::rename(path, elsewhere + "/user.reg");
  // The link is relative, so it resolves against the folder holding it, root_.
  fs::create_symlink("elsewhere/user.reg", path);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Velmora", "KDNR", "4711"), 0);
  // The save changes the target's contents and leaves user.reg a symlink rather than a regular
  // file.
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_NE(testing::ReadFile(elsewhere + "/user.reg").find("\"KDNR\"=\"4711\""),
            std::string::npos);
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Velmora", "KDNR"), "4711");
  // No temporary file is left beside the link or the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
}

TEST_F(WineRegistryTest, CarriageReturnHivesAreReadAndKeepTheirLineEnds) {
  std::string text;
  // Turns every line end of the user hive into CR LF.
  for (const char c : testing::ReadFile(root_ + "/user.reg")) {
    if (c == '\n') text += '\r';
    text += c;
  }
  WriteFile(root_ + "/user.reg", text);
  EXPECT_EQ(Get(hkey::CurrentUser, "Environment", "TEMP"), "C:\\users\\anna\\Temp");
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Velmora", "KDNR", "12345"), 0);
  const std::string saved = testing::ReadFile(root_ + "/user.reg");
  EXPECT_NE(saved.find("\"KDNR\"=\"12345\"\r\n"), std::string::npos);
  // TEMP keeps its str(2) form with doubled backslashes after the save.
  EXPECT_NE(saved.find("\"TEMP\"=str(2):\"C:\\\\users\\\\anna\\\\Temp\"\r\n"), std::string::npos);
  // The new line ends in CR LF like the old ones, no line gains a second CR, and no LF directly
  // follows another.
  EXPECT_EQ(saved.find("\r\r"), std::string::npos);
  EXPECT_EQ(saved.find(std::string("\n\n")), std::string::npos);
}

// A hive file marked read-only refuses writes with access denied and stays as it was.
TEST_F(WineRegistryTest, ReadOnlyHiveRefusesWrites) {
  const std::string path = root_ + "/user.reg";
  const std::string before = testing::ReadFile(path);
  // Read permission only, for everyone; reads still answer afterwards.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Put(hkey::CurrentUser, "Software\\New", "v", "1"), winerror::AccessDenied);
  EXPECT_EQ(testing::ReadFile(path), before);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Get(hkey::CurrentUser, "Environment", "TEMP"), "C:\\users\\anna\\Temp");
}

// Saving keeps the file's permissions and leaves no temporary file behind.
TEST_F(WineRegistryTest, SavesKeepTheModeAndLeaveNoTemporaryFiles) {
  const std::string path = root_ + "/system.reg";
  // Owner read and write only, before the save and after; the loop then looks for leftovers by the
  // temporary files' name pattern.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Velmora", "KDNR", "1"), 0);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".reg.velmora-"), std::string::npos)
        << entry.path();
  }
}

TEST_F(WineRegistryTest, KeysDeeperThanWindowsAllowsAreRefused) {
  std::string path = "Deep";
  // Deep plus kMaxDepth - 1 further parts gives a path exactly kMaxDepth keys deep, which is
  // accepted; one level more answers BadKey.
  for (size_t depth = 1; depth < Hive::kMaxDepth; ++depth) path += "\\k";
  EXPECT_EQ(registry_.CreateKey(hkey::CurrentUser, path), 0);
  EXPECT_EQ(registry_.CreateKey(hkey::CurrentUser, path + "\\tooDeep"), winerror::BadKey);
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, path), 0);
  // DeleteTree removes the whole deep chain in one call.
  EXPECT_EQ(registry_.DeleteTree(hkey::CurrentUser, "Deep"), 0);
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "Deep"), winerror::FileNotFound);
}

TEST_F(WineRegistryTest, DeleteTreeRemovesEveryCopy) {
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Put(hkey::CurrentUser, "Tree\\a" + std::to_string(i) + "\\b", "v", "1"), 0);
  }
  ASSERT_EQ(registry_.DeleteTree(hkey::CurrentUser, "Tree"), 0);
  EXPECT_EQ(registry_.OpenKey(hkey::CurrentUser, "Tree"), winerror::FileNotFound);
  // A second DeleteTree of the same key answers FileNotFound.
  EXPECT_EQ(registry_.DeleteTree(hkey::CurrentUser, "Tree"), winerror::FileNotFound);

  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Classes\\.sv\\Shell", "", "m"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Classes\\.sv", "", "u"), 0);
  // Through the classes root, DeleteTree removes the machine's copy with its Shell subkey and the
  // user's copy, so the key no longer opens there.
  ASSERT_EQ(registry_.DeleteTree(hkey::ClassesRoot, ".sv"), 0);
  EXPECT_EQ(registry_.OpenKey(hkey::ClassesRoot, ".sv"), winerror::FileNotFound);
}

TEST_F(WineRegistryTest, MergedListingsAreSortedAndDistinct) {
  for (const char* name : {"b", "D", "a"}) {
    ASSERT_EQ(Put(hkey::LocalMachine, std::string("Software\\Classes\\") + name, "", "m"), 0);
  }
  for (const char* name : {"B", "c", "e"}) {
    ASSERT_EQ(Put(hkey::CurrentUser, std::string("Software\\Classes\\") + name, "", "u"), 0);
  }
  // The class keys of both hives, sorted without regard to case; b and B appear once, spelled B as
  // in the user's hive, whose value b also reads.
  EXPECT_EQ(Subkeys(hkey::ClassesRoot, ""), (std::vector<std::string>{"a", "B", "c", "D", "e"}));
  EXPECT_EQ(Get(hkey::ClassesRoot, "b", ""), "u");
}

// Trees and values go in one save: what exists is removed, the rest passed over; a refused
// save removes nothing; all of it must lie in one hive.
TEST_F(WineRegistryTest, DeletionsTogether) {
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\A\\Deep", "v", "1"), 0);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\B", "keep", "2"), 0);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\B", "drop", "3"), 0);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\C", "c", "4"), 0);
  // Each entry is a key path and an optional value name; an entry without a value name deletes the
  // whole tree.
  const std::vector<Registry::Deletion> deletions = {{"Software\\A", std::nullopt},
                                                     {"Software\\B", "drop"},
                                                     {"Software\\Missing", std::nullopt},
                                                     {"Software\\B", "missing"}};

  machine_.Disk().Fail(testing::FailingFileSystem::Operation::ReplaceWith, ENOSPC);
  EXPECT_NE(registry_.DeleteTogether(hkey::LocalMachine, deletions), 0);
  machine_.Disk().Heal();
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\A\\Deep", "v"), "1");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\B", "drop"), "3");

  // A working save removes the tree and the value, passes over the two missing entries, and leaves
  // keep and the unrelated key C.
  EXPECT_EQ(registry_.DeleteTogether(hkey::LocalMachine, deletions), 0);
  EXPECT_NE(registry_.OpenKey(hkey::LocalMachine, "Software\\A"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\B", "drop"), "<missing>");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\B", "keep"), "2");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\C", "c"), "4");
  // Once none of the entries exists, the call answers FileNotFound.
  EXPECT_EQ(registry_.DeleteTogether(hkey::LocalMachine, deletions), winerror::FileNotFound);

  // A class key of the user over one of the machine: two hives, refused.
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Classes\\Both", "u", "5"), 0);
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Classes\\Both", "m", "6"), 0);
  EXPECT_EQ(registry_.DeleteTogether(hkey::ClassesRoot, {{"Both", std::nullopt}}),
            winerror::AccessDenied);
  // The refusal leaves the machine's value in place.
  EXPECT_EQ(Get(hkey::ClassesRoot, "Both", "m"), "6");
  // An empty path names the root key itself, which is refused.
  EXPECT_EQ(registry_.DeleteTogether(hkey::LocalMachine, {{"", std::nullopt}}),
            winerror::AccessDenied);
}

}  // namespace
}  // namespace velmora
