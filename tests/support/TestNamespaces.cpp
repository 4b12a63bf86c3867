/*
 * Gives each test network namespace its own parked thread, entered through that thread's /proc
 * entry. Add starts the thread, which calls unshare and reports its task ID under the mutex, then
 * waits for ending_. RunIn, Ip and Set open that entry and setns into it from a short-lived
 * thread, so the test's own threads never change namespace. The destructor wakes every parked
 * thread and joins it.
 */
#include "support/TestNamespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmora::testing {
namespace {

bool Shell(const std::string& command) {
  // Output is discarded; only a zero exit status counts as success.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TestNamespaces::~TestNamespaces() {
  {
    const std::lock_guard lock(mutex_);
    // ending_ is set under the lock so that a parked thread cannot miss the wake-up between its
    // check and its wait.
    ending_ = true;
  }
  changed_.notify_all();
  // Holders whose unshare failed are joined too, because Add stores them as well.
  for (auto& [name, holder] : spaces_) holder->thread.join();
}

bool TestNamespaces::Available(std::string& why) {
  if (geteuid() != 0) {
    why = "network namespaces need root";
    return false;
  }
  // The probe's destructor releases its thread when Available returns.
  TestNamespaces probe;
  if (!probe.Add("probe")) {
    why = "this host does not let the test make a network namespace (unshare failed)";
    return false;
  }
  return true;
}

// The thread leaves the test's namespace for a new one and keeps it alive until the end.
bool TestNamespaces::Add(const std::string& name) {
  auto holder = std::make_unique<Holder>();
  Holder& held = *holder;
  // The lambda keeps a reference to the Holder, which stays valid because the unique_ptr moved
  // into spaces_ does not move the Holder itself.
  held.thread = std::thread([this, &held] {
    // unshare affects only the calling thread, so the new namespace belongs to this thread alone;
    // -1 marks failure, since a real task ID is positive.
    const int task = unshare(CLONE_NEWNET) == 0 ? static_cast<int>(syscall(SYS_gettid)) : -1;
    std::unique_lock lock(mutex_);
    held.task = task;
    changed_.notify_all();
    changed_.wait(lock, [this] { return ending_; });
  });
  std::unique_lock lock(mutex_);
  // Add returns only once the thread has reported, so Id is valid as soon as Add returns true.
  changed_.wait(lock, [&held] { return held.task != 0; });
  const bool made = held.task > 0;
  spaces_[name] = std::move(holder);
  return made;
}

std::string TestNamespaces::Id(const std::string& name) const {
  // at throws std::out_of_range for a name that was never added.
  return std::to_string(spaces_.at(name)->task);
}

// The command runs from a thread inside the namespace.
bool TestNamespaces::Ip(const std::string& name, const std::string& args) const {
  if (name.empty()) return Shell("ip " + args);
  bool done = false;
  RunIn(name, [&] { done = Shell("ip " + args); });
  return done;
}

bool TestNamespaces::Set(const std::string& name, const std::string& setting,
                         const std::string& value) const {
  bool written = false;
  RunIn(name, [&] {
    // /proc/sys/net shows the settings of the namespace of the thread that opens it.
    std::ofstream file("/proc/sys/" + setting);
    written = static_cast<bool>(file << value << "\n" << std::flush);
  });
  return written;
}

void TestNamespaces::RunIn(const std::string& name, const std::function<void()>& work) const {
  // When Add failed, the path holds "-1", so opening it fails and RunIn throws.
  const std::string path = "/proc/self/task/" + Id(name) + "/ns/net";
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("cannot enter the namespace " + name);
      }
      close(fd);
      work();
    } catch (...) {
      // An exception thrown on the worker thread is carried back and rethrown to the caller after
      // the join.
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora::testing
