/*
 * Runs WineRegistry on a machine folder made fresh for each test and checks that writes land in
 * Wine-format hive files that parse and serialize back unchanged: system.reg for the local
 * machine, user.reg for the current user and userdef.reg for the default user. Other tests cover
 * how each predefined root maps onto those hives, link keys, the merged classes root, and
 * enumeration, deletion and key info. They also cover two processes writing one hive at once, and
 * refusal of writes while another process holds a Wine server lock for the same folder. The
 * helpers hide the UTF-16 encoding of string values.
 */
#include "platform/linux/WineRegistry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "codec/CodePage.h"
#include "platform/Hive.h"
#include "platform/Machine.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// UTF-16LE text plus a two-byte zero terminator, so "12345" becomes 12 bytes.
Bytes Sz(const std::string& text) {
  return CodePage::Utf8ToUtf16Le(text) + "\0\0"s;
}

class WineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.Path() + "/machine";
    ASSERT_TRUE(Machine(root_, "anna").EnsureCreated(RegionalSettings{}));
  }

  // Drops the last two bytes as the terminator and returns UTF-8, or "<missing>" when the query
  // fails.
  std::string Get(int32_t root, const std::string& path, const std::string& name) {
    uint32_t type = 0;
    Bytes data;
    if (registry_.QueryValue(root, path, name, type, data) != 0) return "<missing>";
    return CodePage::Utf16LeToUtf8(data.substr(0, data.size() - 2));
  }

  // The key is created first and its error returned, so a failed create never reaches SetValue.
  int32_t Put(int32_t root, const std::string& path, const std::string& name,
              const std::string& text) {
    const int32_t created = registry_.CreateKey(root, path);
    return created ? created : registry_.SetValue(root, path, name, regType::Sz, Sz(text));
  }

  // Reads names by index from 0 until EnumKey returns non-zero, which covers both the end of the
  // list and a missing key.
  std::vector<std::string> Subkeys(int32_t root, const std::string& path) {
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; registry_.EnumKey(root, path, i, name) == 0; ++i) names.push_back(name);
    return names;
  }

  testing::TempFolder folder_;
  std::string root_;
  // Built before SetUp runs, so the constructor must not need the machine folder yet; folder_ is
  // declared first so its path is ready here.
  WineRegistry registry_{folder_.Path() + "/machine"};
};

TEST_F(WineRegistryTest, WritesLandInTheHiveFilesAsValidWineFormat) {
  ASSERT_EQ(Put(hkey::LocalMachine, "Software\\Velmora\\Sortiva", "KDNR", "12345"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Velmora\\TAV", "SetupFinished", "1"), 0);
  ASSERT_EQ(Put(hkey::Users, ".DEFAULT\\Software\\X", "v", "d"), 0);
  // Key paths and value names match regardless of case.
  EXPECT_EQ(Get(hkey::LocalMachine, "software\\VELMORA\\sortiva", "kdnr"), "12345");

  // Each hive file must round-trip exactly through Hive and contain the needle, where key names
  // appear with doubled backslashes.
  const auto check = [&](const char* file, const char* needle) {
    const std::string text = testing::ReadFile(root_ + "/" + file);
    const auto hive = Hive::Parse(text, 0);
    ASSERT_TRUE(hive) << file;
    EXPECT_EQ(hive->Serialize(), text) << file;
    EXPECT_NE(text.find(needle), std::string::npos) << file;
  };
  check("system.reg", "[Software\\\\Velmora\\\\Sortiva] ");
  check("user.reg", "\"SetupFinished\"=\"1\"");
  // The .DEFAULT write is stored in userdef.reg without the .DEFAULT prefix.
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
  // Current-user keys also appear under kUserSid in Users, which lists only .Default and that SID.
  EXPECT_EQ(Get(hkey::Users, std::string(WineRegistry::kUserSid) + "\\Software\\U", "v"), "user");
  EXPECT_EQ(Subkeys(hkey::Users, ""),
            (std::vector<std::string>{".Default", WineRegistry::kUserSid}));
  // CurrentConfig writes are stored under the hardware profile path of the local machine.
  ASSERT_EQ(Put(hkey::CurrentConfig, "Software\\Fonts", "LogPixels", "96"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine,
                "System\\ControlSet001\\Hardware Profiles\\Current\\Software\\Fonts", "LogPixels"),
            "96");
  // These roots have no keys behind them; an unknown root value is a parameter error, and a SID
  // other than kUserSid is not found.
  for (const int32_t root : {hkey::PerformanceData, hkey::DynData}) {
    EXPECT_EQ(registry_.OpenKey(root, ""), winerror::FileNotFound);
  }
  EXPECT_EQ(registry_.OpenKey(0x7FFFFFFF, "x"), winerror::InvalidParameter);
  EXPECT_EQ(registry_.OpenKey(hkey::Users, "S-1-5-18"), winerror::FileNotFound);
}

TEST_F(WineRegistryTest, LinksAreFollowed) {
  ASSERT_EQ(Put(hkey::LocalMachine, "System\\CurrentControlSet\\Services\\Velmora", "Start", "2"),
            0);
  // The CurrentControlSet write appears under ControlSet001, and both paths, in any case,
  // enumerate the same subkeys.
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

  // For a value both hives have, the user's wins; a value only the machine has still shows, and
  // enumeration lists the sorted union.
  EXPECT_EQ(Get(hkey::ClassesRoot, ".sv", ""), "User.Document");
  EXPECT_EQ(Get(hkey::ClassesRoot, ".sv", "Content Type"), "application/x-sv");
  EXPECT_EQ(Subkeys(hkey::ClassesRoot, ""), (std::vector<std::string>{".only", ".sv"}));

  // A key under both: the write goes to the machine. A key only the user has: to the user.
  ASSERT_EQ(Put(hkey::ClassesRoot, ".sv", "New", "m"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.sv", "New"), "m");
  ASSERT_EQ(Put(hkey::ClassesRoot, ".only", "New", "u"), 0);
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Classes\\.only", "New"), "u");
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.only", "New"), "<missing>");
  // A key neither hive has is written to the machine.
  ASSERT_EQ(Put(hkey::ClassesRoot, ".new", "", "x"), 0);
  EXPECT_EQ(Get(hkey::LocalMachine, "Software\\Classes\\.new", ""), "x");
}

TEST_F(WineRegistryTest, EnumerationAndDeletion) {
  for (const char* name : {"b", "A", "c"})
    ASSERT_EQ(registry_.CreateKey(hkey::CurrentUser, std::string("E\\") + name), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "E\\A\\deep", "v", "1"), 0);
  // Subkeys come back sorted without regard to case, A before b, not in creation order.
  EXPECT_EQ(Subkeys(hkey::CurrentUser, "E"), (std::vector<std::string>{"A", "b", "c"}));
  std::string name;
  // With three subkeys, index 3 is past the end.
  EXPECT_EQ(registry_.EnumKey(hkey::CurrentUser, "E", 3, name), winerror::NoMoreItems);
  EXPECT_EQ(registry_.EnumKey(hkey::CurrentUser, "Missing", 0, name), winerror::FileNotFound);

  // A key with a subkey cannot be deleted; once the child is gone it can, and a second delete
  // finds nothing.
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), winerror::AccessDenied);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A\\deep"), 0);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), 0);
  EXPECT_EQ(registry_.DeleteKey(hkey::CurrentUser, "E\\A"), winerror::FileNotFound);
  EXPECT_EQ(Subkeys(hkey::CurrentUser, "E"), (std::vector<std::string>{"b", "c"}));

  ASSERT_EQ(Put(hkey::CurrentUser, "E\\b", "x", "1"), 0);
  ASSERT_EQ(Put(hkey::CurrentUser, "E\\b", "longer name", "12345"), 0);
  RegistryKeyInfo info;
  ASSERT_EQ(registry_.QueryInfo(hkey::CurrentUser, "E\\b", info), 0);
  EXPECT_EQ(info.values, 2u);
  // "longer name" has 11 characters; the longest data is "12345" as 5 UTF-16 units plus the
  // terminator, 12 bytes.
  EXPECT_EQ(info.longestValueName, 11u);
  EXPECT_EQ(info.longestData, 12u);
  // Value names match without case, so "X" removes "x".
  EXPECT_EQ(registry_.DeleteValue(hkey::CurrentUser, "E\\b", "X"), 0);
  EXPECT_EQ(registry_.DeleteValue(hkey::CurrentUser, "E\\b", "X"), winerror::FileNotFound);
}

// Two processes writing different values in a loop: neither loses the other's updates.
TEST_F(WineRegistryTest, ConcurrentWritersLoseNothing) {
  // Each writer uses distinct names, so 80 values remain if no update is lost.
  constexpr int kWrites = 40;
  ASSERT_EQ(registry_.CreateKey(hkey::LocalMachine, "Software\\Race"), 0);
  std::vector<pid_t> children;
  for (const char* writer : {"first", "second"}) {
    const pid_t child = fork();
    if (child == 0) {
      // Each child opens its own registry object, so the two writers share only the files on disk.
      WineRegistry mine(root_);
      for (int i = 0; i < kWrites; ++i) {
        const std::string name = std::string(writer) + std::to_string(i);
        if (mine.SetValue(hkey::LocalMachine, "Software\\Race", name, regType::Sz, Sz("x")) != 0) {
          // _exit ends the child without running the atexit handlers and static destructors it
          // inherited from the test process.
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
    // Exit code 1 means one of that child's writes failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryKeyInfo info;
  ASSERT_EQ(registry_.QueryInfo(hkey::LocalMachine, "Software\\Race", info), 0);
  EXPECT_EQ(info.values, 2u * kWrites);
}

TEST_F(WineRegistryTest, WritesAreRefusedWhileAWineServerHoldsThePrefix) {
  struct stat info {};
  ASSERT_EQ(stat(root_.c_str(), &info), 0);
  // The lock folder name comes from the uid and the hex device and inode numbers of the machine
  // folder, so it is built from stat of root_.
  char folder[256];
  std::snprintf(folder, sizeof folder, "/tmp/.wine-%u/server-%llx-%llx", getuid(),
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  fs::create_directories(folder);
  const std::string lockFile = std::string(folder) + "/lock";
  // Written before the lock is taken, so it can be read back while writes are refused.
  ASSERT_EQ(Put(hkey::CurrentUser, "Software\\Before", "v", "1"), 0);

  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  // The lock must be held by another process, since fcntl record locks of one process never
  // conflict with each other.
  const pid_t server = fork();
  if (server == 0) {
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    // The child reports through ready whether it got a write lock on the first byte, then blocks
    // on release so the lock stays held.
    const char status = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &status, 1);
    char done;
    (void)!read(release[0], &done, 1);
    _exit(0);
  }
  char status = 0;
  ASSERT_EQ(read(ready[0], &status, 1), 1);
  ASSERT_EQ(status, 'y');

  EXPECT_TRUE(registry_.WineServerRunning());
  // While the lock is held, writes fail with AccessDenied and a reason naming a running Windows
  // program, but reads still work.
  EXPECT_EQ(Put(hkey::CurrentUser, "Software\\During", "v", "1"), winerror::AccessDenied);
  EXPECT_NE(registry_.LastDenialReason().find("running Windows program"), std::string::npos);
  EXPECT_EQ(Get(hkey::CurrentUser, "Software\\Before", "v"), "1");

  (void)!write(release[1], "x", 1);
  // The child's exit drops its lock, so writes succeed again.
  waitpid(server, nullptr, 0);
  EXPECT_FALSE(registry_.WineServerRunning());
  EXPECT_EQ(Put(hkey::CurrentUser, "Software\\After", "v", "1"), 0);
  // The lock folder lies outside the temp folder, so it is removed here.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
