/*
 * Runs a private CUPS scheduler for each test. SetUp writes its configuration into a temporary
 * folder, forks cupsd in the foreground listening on a Unix socket there, and polls until it
 * accepts connections; TearDown stops and reaps it. Admin runs lpadmin against the same socket.
 */
#include "TestCupsd.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace velmora {

void TestCupsd::SetUp() {
  // Skips rather than fails where cupsd or lpadmin is missing or the test is not run as root.
  if (access("/usr/sbin/cupsd", X_OK) != 0 || access("/usr/sbin/lpadmin", X_OK) != 0) {
    GTEST_SKIP() << "no CUPS scheduler on this host (cups-daemon, cups-client)";
  }
  if (geteuid() != 0) GTEST_SKIP() << "administering the test scheduler needs root";
  const std::string root = folder_.Path();
  socket_ = root + "/cups.sock";
  for (const char* sub : {"/spool", "/cache", "/state", "/tmp"}) {
    std::filesystem::create_directories(root + sub);
  }
  std::ofstream(root + "/cupsd.conf")
      << "Listen " << socket_
      << "\nLogLevel warn\nBrowsing Off\nDefaultShared No\nWebInterface No\n"
         "<Policy default>\n<Limit All>\nOrder deny,allow\n"
         "</Limit>\n</Policy>\n";
  // All spool, state and log paths lie in the temporary folder. FileDevice Yes allows file: device
  // URIs.
  std::ofstream(root + "/cups-files.conf")
      << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir " << root
      << "/cache\nStateDir " << root << "/state\nTempDir " << root
      << "/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nErrorLog " << root
      << "/error_log\nAccessLog " << root << "/access_log\nPageLog " << root
      << "/page_log\nPrintcap " << root << "/printcap\nFileDevice Yes\n";
  child_ = fork();
  if (child_ == 0) {
    const std::string conf = root + "/cupsd.conf", files = root + "/cups-files.conf";
    execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if exec fails. _exit leaves the forked copy without running the test's cleanup.
    _exit(127);
  }
  // Up to 200 tries, 25 ms apart, for about five seconds.
  for (int i = 0; i < 200 && !Listening(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(Listening()) << "the test scheduler did not start";
}

void TestCupsd::TearDown() {
  // child_ is still -1 when SetUp skipped before forking, and also when fork failed.
  if (child_ <= 0) return;
  kill(child_, SIGTERM);
  waitpid(child_, nullptr, 0);
}

bool TestCupsd::Listening() const {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // At most the buffer size minus one is copied, and the zeroed address keeps the terminator.
  socket_.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool TestCupsd::Admin(const std::string& args) const {
  return std::system(("lpadmin -h " + socket_ + " " + args + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace velmora
