#include "support/TestNamespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace velmora::testing {
namespace {

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TestNamespaces::~TestNamespaces() {
  for (const auto& name : made_) Shell("ip netns delete " + name);
}

bool TestNamespaces::Available(std::string& why) {
  if (geteuid() != 0) {
    why = "network namespaces need root";
    return false;
  }
  TestNamespaces probe;
  if (!probe.Add("probe")) {
    why = "this host does not let the test make a network namespace (ip netns add failed)";
    return false;
  }
  return true;
}

std::string TestNamespaces::Full(const std::string& name) const {
  return "vlmtest-" + std::to_string(getpid()) + "-" + name;
}

bool TestNamespaces::Add(const std::string& name) {
  if (!Shell("ip netns add " + Full(name))) return false;
  made_.push_back(Full(name));
  return true;
}

// The command runs from a thread inside the namespace: "ip -n" would remount /sys for it, which
// a chroot may not allow.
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
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      const int fd = open(("/var/run/netns/" + Full(name)).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("cannot enter the namespace " + Full(name));
      }
      close(fd);
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora::testing
