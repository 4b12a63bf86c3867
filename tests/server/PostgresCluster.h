#pragma once

#include <memory>
#include <string>

namespace velmora::testing {

// A PostgreSQL server of one test: a cluster made with Debian's initdb in the test's temporary
// folder, run as the packaged "postgres" user on a free port of 127.0.0.1 with password logins
// (scram-sha-256), and a database "velmora" in it. The test process finds the password in a
// libpq password file of its own (PGPASSFILE), as the server programs it starts do. Stopped at
// the end.
class PostgresCluster {
 public:
  // Whether this host can run one (root, the postgres user, the server programs); if not, why.
  static bool Available(std::string& why);

  // Throws std::runtime_error when the cluster does not start.
  explicit PostgresCluster(const std::string& folder);
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // Stops the server (dropping every connection) and starts it again; false when it failed.
  bool Restart();

  // "postgresql://postgres@127.0.0.1:PORT/velmora", without the password.
  std::string Address() const;

 private:
  bool Run(const std::string& command) const;
  bool Control(const std::string& action) const;

  std::string folder_;
  std::string bin_;
  int port_ = 0;
  bool started_ = false;
};

}  // namespace velmora::testing
