/*
 * Builds, starts and stops a throwaway PostgreSQL cluster for a test. The constructor writes a
 * server password file, hands the folder to the postgres user, runs initdb and pg_ctl start,
 * writes a libpq password file for this process, then creates the velmora database. Every server
 * command goes through Run, which executes it as postgres via runuser and appends its output to
 * run.log. Control repeats the start options, so a restart keeps the same port and socket folder.
 * The destructor stops the server only when the start succeeded.
 */
#include "PostgresCluster.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "PostgresIndex.h"
#include "support/LoopbackListener.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "cluster-kennwort-der-tests";

// Debian's server programs of the newest version installed.
std::string ServerPrograms() {
  std::string newest;
  std::error_code error;
  // A missing folder sets error instead of throwing, leaving newest empty; the path kept is the
  // one comparing greatest as a string.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    if (fs::exists(entry.path() / "bin/initdb") && entry.path().string() > newest) {
      newest = entry.path().string();
    }
  }
  return newest.empty() ? "" : newest + "/bin";
}

// No escaping is done, so this serves only texts without a single quote.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

// Checks run in order and only the first failing reason is written to why.
bool PostgresCluster::Available(std::string& why) {
  if (geteuid() != 0) {
    why = "the cluster is run as the postgres user, which only root can do";
  } else if (!getpwnam("postgres")) {
    why = "there is no postgres user (package postgresql)";
  } else if (ServerPrograms().empty()) {
    why = "there is no initdb (package postgresql)";
  } else {
    return true;
  }
  return false;
}

PostgresCluster::PostgresCluster(const std::string& folder)
    : folder_(folder + "/postgres"), bin_(ServerPrograms()), port_(LoopbackListener::FreePort()) {
  const passwd* user = getpwnam("postgres");
  if (!user || bin_.empty()) throw std::runtime_error("no PostgreSQL here");
  // The server user must reach its folder inside the test's own.
  chmod(folder.c_str(), 0711);
  fs::create_directories(folder_);
  std::ofstream(folder_ + "/password") << kPassword << "\n";
  // initdb runs as postgres and must read the password file, so both the folder and the file
  // change owner.
  if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0 ||
      chown((folder_ + "/password").c_str(), user->pw_uid, user->pw_gid) != 0) {
    throw std::runtime_error("cannot hand the cluster's folder to postgres");
  }
  // Makes the superuser postgres with the password from the file and requires scram-sha-256 for
  // every login.
  if (!Run(bin_ + "/initdb -D " + Quoted(folder_ + "/data") + " -U postgres -A scram-sha-256 " +
           "--pwfile=" + Quoted(folder_ + "/password") + " -E UTF8 --locale=C.UTF-8")) {
    throw std::runtime_error("initdb failed: see " + folder_ + "/run.log");
  }
  // -w -t 60 waits up to 60 seconds for readiness; -k puts the Unix socket in folder_ and
  // listen_addresses limits TCP to loopback.
  started_ = Run(
      bin_ + "/pg_ctl -D " + Quoted(folder_ + "/data") + " -l " + Quoted(folder_ + "/server.log") +
      " -w -t 60 -o " +
      Quoted("-p " + std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1") +
      " start");
  if (!started_) throw std::runtime_error("the cluster did not start: see " + folder_);
  const std::string passwords = folder + "/pgpass";
  std::ofstream(passwords) << "127.0.0.1:" << port_ << ":*:postgres:" << kPassword << "\n";
  // libpq ignores a password file readable by group or others, so it must be 0600.
  chmod(passwords.c_str(), 0600);
  // Overwrites PGPASSFILE for the whole process, so the PostgresIndex below and every later client
  // find the password.
  setenv("PGPASSFILE", passwords.c_str(), 1);
  const std::string admin =
      "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
  // Connects to the postgres database because velmora does not exist yet.
  server::PostgresIndex(admin).Execute("CREATE DATABASE velmora");
}

bool PostgresCluster::Control(const std::string& action) const {
  return Run(
      bin_ + "/pg_ctl -D " + Quoted(folder_ + "/data") + " -l " + Quoted(folder_ + "/server.log") +
      " -w -t 60 -m immediate -o " +
      Quoted("-p " + std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1") +
      " " + action);
}

bool PostgresCluster::Restart() {
  return Control("restart");
}

PostgresCluster::~PostgresCluster() {
  if (started_) Control("stop");
}

std::string PostgresCluster::Address() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/velmora";
}

bool PostgresCluster::Run(const std::string& command) const {
  const std::string line =
      "runuser -u postgres -- " + command + " >>" + Quoted(folder_ + "/run.log") + " 2>&1";
  // std::system returns 0 only when the shell command exits with status 0.
  return std::system(line.c_str()) == 0;
}

}  // namespace velmora::testing
