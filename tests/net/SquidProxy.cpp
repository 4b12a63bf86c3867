/*
 * Starts a real squid in its own process group from a configuration written into a temporary
 * folder, with one basic-auth user checked against a password file. The constructor picks a free
 * port, writes the password file and squid.conf, then forks squid and waits until the port
 * accepts. The destructor kills the whole group so the auth helper dies with squid. LoggedRequests
 * rereads the unbuffered access log until enough request lines appear.
 */
#include "SquidProxy.h"

#include <crypt.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora::testing {
namespace {

constexpr const char* kSquid = "/usr/sbin/squid";
constexpr const char* kHelper = "/usr/lib/squid/basic_ncsa_auth";

}  // namespace

SquidProxy::SquidProxy(const std::string& user, const std::string& password)
    : port_(LoopbackListener::FreePort()) {
  WriteConfiguration(user, password);
  Start();
}

SquidProxy::~SquidProxy() {
  // Nothing of this squid is worth a clean shutdown, which takes it seconds; its helpers share
  // its process group.
  if (pid_ <= 0) return;
  // A negative pid signals the whole process group.
  kill(-pid_, SIGKILL);
  // Reaping the child keeps it from staying a zombie.
  waitpid(pid_, nullptr, 0);
}

std::string SquidProxy::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

int SquidProxy::LoggedRequests(int expected, const std::string& user) const {
  int lines = 0;
  // 40 tries with a 50 ms pause between them wait up to two seconds in all.
  for (int i = 0; i < 40; ++i) {
    // The log is reread from its start on each pass, so the count restarts.
    lines = 0;
    std::ifstream log(folder_.Path() + "/access.log");
    // The start-up probe shows as a line without a request.
    for (std::string line; std::getline(log, line);) {
      // The user stands after the address in squid's own log format, also for a refused login.
      const bool theirs = line.find(" " + user + " ") != std::string::npos &&
                          line.find("_DENIED/") == std::string::npos;
      if (line.find(" http://") != std::string::npos && (user.empty() || theirs)) {
        ++lines;
      }
    }
    if (lines >= expected) break;

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return lines;
}

void SquidProxy::WriteConfiguration(const std::string& user, const std::string& password) const {
  const std::string& dir = folder_.Path();
  // Squid drops root rights to its own user, which must still read and write here.
  chmod(dir.c_str(), 0777);
  {
    std::ofstream users(dir + "/passwd");
    // The helper reads the password file as one "user:hash" line.
    users << user << ":" << crypt(password.c_str(), "$1$velmora$") << "\n";
  }
  std::ofstream conf(dir + "/squid.conf");
  conf << "http_port 127.0.0.1:" << port_ << "\n"
       << "visible_hostname velmora-test\n"
       << "pid_filename none\n"
       << "cache_log " << dir << "/cache.log\n"
       << "access_log stdio:" << dir << "/access.log buffer-size=0KB\n"
       << "cache deny all\n"
       << "coredump_dir " << dir << "\n"
       << "netdb_filename none\n"
       << "pinger_enable off\n"
       << "shutdown_lifetime 0 seconds\n"
       << "auth_param basic program " << kHelper << " " << dir << "/passwd\n"
       << "auth_param basic children 1 startup=1\n"
       << "auth_param basic realm Velmora\n"
       << "acl users proxy_auth REQUIRED\n"
       << "http_access allow users\n"
       << "http_access deny all\n";
  conf.close();
  // Squid runs under its own user after dropping rights, so it must be able to read both files.
  for (const char* name : {"/passwd", "/squid.conf"}) chmod((dir + name).c_str(), 0644);
}

void SquidProxy::Start() {
  const std::string conf = folder_.Path() + "/squid.conf";
  pid_ = fork();
  if (pid_ == 0) {
    // Both child and parent set the group, so it exists before any kill(-pid_) whichever of them
    // runs first.
    setpgid(0, 0);
    // -N keeps squid in the foreground, so pid_ is squid itself and waitpid sees when it exits.
    execl(kSquid, kSquid, "-N", "-f", conf.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("squid cannot be started");
  setpgid(pid_, pid_);
  // 300 tries of 50 ms each wait up to 15 seconds for the port.
  for (int i = 0; i < 300; ++i) {
    if (LoopbackListener::Accepts(port_)) return;
    // A squid that has already exited ends the wait early.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  // cache.log holds squid's own account of why start-up failed.
  throw std::runtime_error("squid did not start:\n" + ReadFile(folder_.Path() + "/cache.log"));
}

}  // namespace velmora::testing
