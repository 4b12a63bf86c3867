#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::testing {

// Network namespaces of one test, removed with everything in them (their veth pairs too) at the
// end. Each lives in a thread of its own that waits for the end, so nothing is mounted on the
// host for them; "ip" names one by that thread's ID (Id). Only addresses of the benchmarking
// range 198.18.0.0/15 belong in them.
class TestNamespaces {
 public:
  TestNamespaces() = default;
  ~TestNamespaces();
  TestNamespaces(const TestNamespaces&) = delete;
  TestNamespaces& operator=(const TestNamespaces&) = delete;

  // Whether this host lets the test make namespaces; if not, why.
  static bool Available(std::string& why);

  // Makes a namespace known to the test as `name`; false when that fails.
  bool Add(const std::string& name);
  // What "ip ... netns ID" takes for the namespace `name`.
  std::string Id(const std::string& name) const;
  // Runs "ip ARGS" in the namespace `name` (empty: the test's own); true when it succeeded.
  bool Ip(const std::string& name, const std::string& args) const;
  // Writes a kernel setting of the namespace ("net/ipv4/ip_forward", "1").
  bool Set(const std::string& name, const std::string& setting, const std::string& value) const;
  // Runs `work` on a thread that lives in the namespace: the sockets it opens are the
  // namespace's.
  void RunIn(const std::string& name, const std::function<void()>& work) const;

 private:
  struct Holder {
    std::thread thread;
    int task = 0;  // the thread's ID, 0 while it starts, -1 when the namespace failed
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  bool ending_ = false;
  std::map<std::string, std::unique_ptr<Holder>> spaces_;
};

}  // namespace velmora::testing
