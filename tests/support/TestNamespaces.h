#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora::testing {

// Network namespaces of one test, named after the test process so that parallel tests never
// meet, and removed with everything in them (their veth pairs too) at the end. Only addresses
// of the benchmarking range 198.18.0.0/15 belong in them.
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
  // The host's name of the test's namespace `name`.
  std::string Full(const std::string& name) const;
  // Runs "ip ARGS" in the namespace `name` (empty: the test's own); true when it succeeded.
  bool Ip(const std::string& name, const std::string& args) const;
  // Writes a kernel setting of the namespace ("net/ipv4/ip_forward", "1").
  bool Set(const std::string& name, const std::string& setting, const std::string& value) const;
  // Runs `work` on a thread that lives in the namespace: the sockets it opens are the
  // namespace's.
  void RunIn(const std::string& name, const std::function<void()>& work) const;

 private:
  std::vector<std::string> made_;
};

}  // namespace velmora::testing
