/*
 * Checks that WineServerProbe::Running reports a Wine server for a prefix exactly while another
 * process holds a write lock on the lock file in that prefix's server folder. ServerFolder builds
 * that folder's path from the prefix's device and inode; a forked child takes the lock and holds
 * it until the parent, talking over two pipes, lets it go.
 */
#include "platform/registry/WineServerProbe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/TempFolder.h"

namespace velmora {
namespace {

// The server's folder for a prefix, as the Wine server names it.
std::string ServerFolder(const std::string& prefix) {
  struct stat info {};
  // A prefix that cannot be stat'ed has no server folder, shown by an empty string.
  if (stat(prefix.c_str(), &info) != 0) return "";
  char folder[256];
  // User, device and inode appear in hex; for example device 0x803 and inode 0x1a2b give
  // server-803-1a2b under /tmp/.wine-<uid>.
  std::snprintf(folder, sizeof folder, "/tmp/.wine-%u/server-%llx-%llx", getuid(),
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  return folder;
}

TEST(WineServerProbe, RunningWhileTheLockFileIsHeld) {
  testing::TempFolder prefix;
  const WineServerProbe& probe = WineServerProbe::Host();
  const std::string folder = ServerFolder(prefix.Path());
  ASSERT_FALSE(folder.empty());
  // The folder exists beforehand, so the first check fails only for want of a lock file.
  std::filesystem::create_directories(folder);
  const std::string lockFile = folder + "/lock";
  EXPECT_FALSE(probe.Running(prefix.Path()));  // no lock file yet

  // ready carries the child's report on the lock, and release tells it when to let go.
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  // The lock must come from another process: a record lock never conflicts with its own process,
  // so the parent's probe could not see it.
  const pid_t server = fork();
  if (server == 0) {
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Locking one byte from the start of the file is enough to count as held.
    lock.l_len = 1;
    const char status = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &status, 1);
    char done;
    (void)!read(release[0], &done, 1);
    // _exit leaves at once, so the child does not go on to run the test framework's cleanup.
    _exit(0);
  }
  char status = 0;
  EXPECT_EQ(read(ready[0], &status, 1), 1);
  EXPECT_EQ(status, 'y');
  EXPECT_TRUE(probe.Running(prefix.Path()));
  // Another path has another inode and therefore another server folder with no lock in it.
  EXPECT_FALSE(probe.Running(prefix.Path() + "/elsewhere"));

  (void)!write(release[1], "x", 1);
  // The child's exit releases its lock.
  waitpid(server, nullptr, 0);
  for (const int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_FALSE(probe.Running(prefix.Path()));  // the file stays, its lock is gone
  // The folder lies in the shared /tmp outside the temporary prefix, so it is removed by hand.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
