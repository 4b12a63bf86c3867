/*
 * Checks how Machine picks and builds a Wine-style root: ChooseRoot from environment variables and
 * the home folder, and EnsureCreated and Prepare, which lay out drive_c, the dosdevices links and
 * three registry hives filled with regional settings and class registrations, then read back
 * through WineRegistry. Creation runs under a lock and writes hives whole, so a FailingFileSystem
 * that fails the lock or a hive write leaves no partial machine, hives already present are kept,
 * and a complete machine is not rewritten. A separate test checks RegionalSettings::FromHost's
 * defaults for an unknown locale.
 */
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>

#include "codec/CodePage.h"
#include "platform/registry/Hive.h"
#include "platform/registry/WineRegistry.h"
#include "support/FailingFileSystem.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  return testing::ReadFile(path.string());
}

// Registry strings come back as UTF-16LE with a two-byte terminator, which is cut off before
// converting; data must be at least two bytes long.
std::string Text(const Bytes& utf16WithNull) {
  return CodePage::Utf16LeToUtf8(utf16WithNull.substr(0, utf16WithNull.size() - 2));
}

TEST(Machine, ChoosesTheRoot) {
  testing::TempFolder home;
  // Only withwine has a .wine prefix with a system.reg, so only it is taken as an existing prefix.
  fs::create_directories(home.Path() + "/withwine/.wine");
  std::ofstream(home.Path() + "/withwine/.wine/system.reg") << "WINE REGISTRY Version 2\n";
  const struct {
    std::map<std::string, std::string> variables;
    std::string home;
    std::string root;
  } cases[] = {
      {{{"WINEPREFIX", "/opt/prefix"}}, home.Path() + "/withwine", "/opt/prefix"},
      {{}, home.Path() + "/withwine", home.Path() + "/withwine/.wine"},
      {{}, home.Path(), home.Path() + "/.local/share/velmora/machine"},
      {{{"XDG_DATA_HOME", "/data"}}, home.Path(), "/data/velmora/machine"},
  };
  for (const auto& c : cases) {
    Machine::Environment environment;
    // Names missing from the case's map read as empty strings, as if unset.
    environment.Variable = [&](const char* name) {
      const auto found = c.variables.find(name);
      return found == c.variables.end() ? std::string() : found->second;
    };
    environment.home = c.home;
    // WINEPREFIX wins even over a found .wine; without it the home's .wine is used if present,
    // otherwise XDG_DATA_HOME or ~/.local/share, each with velmora/machine.
    EXPECT_EQ(Machine::ChooseRoot(environment), c.root);
  }
}

TEST(Machine, CreatesAFreshMachineOnce) {
  testing::TempFolder folder;
  const std::string root = folder.Path() + "/machine";
  RegionalSettings german;
  german.localeName = "de-DE";
  german.decimal = ",";
  german.shortDate = "dd.MM.yyyy";
  // The user name anna appears in the users folder and in the TEMP value below.
  const Machine machine(root, "anna");
  // Each class entry gives the ProgID, its versioned ProgID, a description, the class ID and the
  // serving file relative to drive_c.
  ASSERT_TRUE(
      machine.EnsureCreated(german, {{"ADODB.Connection", "ADODB.Connection.2.6", "Verbindung",
                                      "{0000-1}", "windows\\system32\\dao.dll"}}));

  EXPECT_TRUE(fs::is_directory(root + "/drive_c/windows/system32"));
  EXPECT_TRUE(fs::is_directory(root + "/drive_c/users/anna/Temp"));
  EXPECT_EQ(fs::read_symlink(root + "/dosdevices/c:"), "../drive_c");
  EXPECT_EQ(fs::read_symlink(root + "/dosdevices/z:"), "/");
  for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
    const std::string text = Read(root + "/" + hive);
    const auto parsed = Hive::Parse(text, Hive::Now());
    ASSERT_TRUE(parsed) << hive;
    // Serializing the parsed hive reproduces the file byte for byte, so the hives are written in
    // the form Hive writes itself.
    EXPECT_EQ(parsed->Serialize(), text) << hive;
  }

  WineRegistry registry(root);
  uint32_t type = 0;
  Bytes data;
  ASSERT_EQ(
      registry.QueryValue(hkey::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                          "CurrentVersion", type, data),
      0);
  EXPECT_EQ(Text(data), "6.3");
  ASSERT_EQ(registry.QueryValue(hkey::CurrentUser, "Control Panel\\International", "sDecimal", type,
                                data),
            0);
  EXPECT_EQ(Text(data), ",");
  ASSERT_EQ(registry.QueryValue(hkey::CurrentUser, "Environment", "TEMP", type, data), 0);
  // TEMP is stored as an expandable string, not a plain one.
  EXPECT_EQ(type, regType::ExpandSz);
  EXPECT_EQ(Text(data), "C:\\users\\anna\\Temp");
  // The classes by their ProgIDs, versioned and not, their class ID and the file serving it.
  EXPECT_TRUE(fs::is_regular_file(root + "/drive_c/windows/system32/dao.dll"));
  for (const auto& [key, value] :
       {std::pair{"ADODB.Connection", "Verbindung"},
        std::pair{"ADODB.Connection\\CurVer", "ADODB.Connection.2.6"},
        std::pair{"ADODB.Connection\\CLSID", "{0000-1}"},
        std::pair{"ADODB.Connection.2.6", "Verbindung"},
        std::pair{"ADODB.Connection.2.6\\CLSID", "{0000-1}"},
        std::pair{"CLSID\\{0000-1}\\InprocServer32", "C:\\windows\\system32\\dao.dll"}}) {
    ASSERT_EQ(registry.QueryValue(hkey::ClassesRoot, key, "", type, data), 0) << key;
    EXPECT_EQ(Text(data), value);
  }

  const std::string before = Read(root + "/system.reg");
  const auto written = fs::last_write_time(root + "/user.reg");
  // A second call with other settings must change nothing: system.reg keeps its text and user.reg
  // its write time.
  ASSERT_TRUE(machine.EnsureCreated(RegionalSettings{}));
  EXPECT_EQ(Read(root + "/system.reg"), before);
  EXPECT_EQ(fs::last_write_time(root + "/user.reg"), written);
}

// A prefix with a user.reg of its own but no system.reg: the machine is completed around it.
// A root that cannot be written makes no machine, and no half of one that a later start would
// take for complete.
TEST(Machine, ADiskThatFailsCreatesNothing) {
  using Operation = testing::FailingFileSystem::Operation;
  testing::TempFolder folder;
  const std::string root = folder.Path() + "/machine";
  testing::FailingFileSystem disk;
  const Machine machine(root, "anna", disk);
  // A lock that cannot be taken stops creation before any hive is written.
  disk.Fail(Operation::TakeLock, EAGAIN);
  EXPECT_FALSE(machine.EnsureCreated({}));
  EXPECT_FALSE(fs::exists(root + "/system.reg"));
  disk.Heal();
  // Failing the whole-file write of a hive still leaves no system.reg behind.
  disk.Fail(Operation::ReplaceWith, ENOSPC);
  EXPECT_FALSE(machine.EnsureCreated({}));
  EXPECT_FALSE(fs::exists(root + "/system.reg"));
  disk.Heal();
  // Once the disk works again the same root is created, so the failed attempts left nothing in the
  // way.
  EXPECT_TRUE(machine.EnsureCreated({}));
  EXPECT_TRUE(fs::exists(root + "/system.reg"));
}

// Only a root that may be made is made: a root that someone named and mistyped stays missing.
// A complete machine is used without its create lock, so one this user cannot write is read;
// a machine that cannot be made says why.
TEST(Machine, PreparedOnlyWhereItMayBe) {
  using Operation = testing::FailingFileSystem::Operation;
  testing::TempFolder folder;
  const std::string root = folder.Path() + "/tippfehler";
  testing::FailingFileSystem disk;
  const Machine machine(root, "anna", disk);
  // With false as the third argument a missing root is not created; ENOENT comes back and the
  // folder stays absent.
  EXPECT_EQ(machine.Prepare({}, {}, false), ENOENT);
  EXPECT_FALSE(fs::exists(root));

  fs::create_directory(root);
  disk.Fail(Operation::TakeLock, EROFS);
  // The lock's errno, here EROFS, is what Prepare returns.
  EXPECT_EQ(machine.Prepare({}, {}, false), EROFS);
  disk.Heal();
  EXPECT_EQ(machine.Prepare({}, {}, false), 0);
  EXPECT_TRUE(fs::exists(root + "/system.reg"));
  disk.Fail(Operation::TakeLock, EROFS);
  // Now the machine is complete, so the failing lock no longer matters and Prepare succeeds.
  EXPECT_EQ(machine.Prepare({}, {}, false), 0);

  std::ofstream(folder.Path() + "/datei") << "x";
  // A root that is a plain file gives ENOTDIR.
  EXPECT_EQ(Machine(folder.Path() + "/datei", "anna", disk).Prepare({}, {}, true), ENOTDIR);
}

TEST(Machine, CreationKeepsHivesThatAreThere) {
  testing::TempFolder folder;
  const std::string root = folder.Path() + "/machine";
  fs::create_directories(root);
  // A user hive with a value of its own, which creation must leave as it is.
  const std::string mine =
      "WINE REGISTRY Version 2\n\n[Software\\\\Velmora] 1700000000\n\"KDNR\"=\"4711\"\n";
  std::ofstream(root + "/user.reg", std::ios::binary) << mine;
  ASSERT_TRUE(Machine(root, "anna").EnsureCreated(RegionalSettings{}));
  // user.reg stays byte for byte, while the missing system.reg and userdef.reg are created around
  // it.
  EXPECT_EQ(Read(root + "/user.reg"), mine);
  EXPECT_TRUE(Hive::Parse(Read(root + "/system.reg"), 0));
  EXPECT_TRUE(Hive::Parse(Read(root + "/userdef.reg"), 0));
}

TEST(Machine, TwoProcessesStartingAtOnceCreateOneMachine) {
  testing::TempFolder folder;
  const std::string root = folder.Path() + "/machine";
  std::vector<pid_t> children;
  // Four processes race to create the same root.
  for (int i = 0; i < 4; ++i) {
    const pid_t child = fork();
    // Each child reports through its exit status: 0 when EnsureCreated succeeded.
    if (child == 0) _exit(Machine(root, "anna").EnsureCreated(RegionalSettings{}) ? 0 : 1);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    // No temporary hive files, whose names hold ".reg.velmora-", are left behind by the race.
    EXPECT_EQ(entry.path().string().find(".reg.velmora-"), std::string::npos);
  }
  EXPECT_TRUE(Hive::Parse(Read(root + "/system.reg"), 0));
}

TEST(RegionalSettings, HostWithoutLocaleGivesDefaults) {
  const char* saved = std::getenv("LC_ALL");
  const std::string restore = saved ? saved : "";
  // A locale name that does not exist, so FromHost cannot use the host's settings.
  setenv("LC_ALL", "xx_XX.nonexistent", 1);
  const RegionalSettings settings = RegionalSettings::FromHost();
  // LC_ALL is restored before the checks, so a failing check does not leave it changed for later
  // tests.
  if (restore.empty()) {
    unsetenv("LC_ALL");
  } else {
    setenv("LC_ALL", restore.c_str(), 1);
  }
  // The fallback is en-US with a dot as decimal separator.
  EXPECT_EQ(settings.localeName, "en-US");
  EXPECT_EQ(settings.decimal, ".");
}

}  // namespace
}  // namespace velmora
