#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Submissions.h"

namespace httplib {
class Server;
}

namespace velmora::server {

// What the maker's web server offers the tool: the report and file post, the online-service
// test, the customers' default data paths, the status file, the speed-test file, a start page,
// and signed downloads.
class ServerApp {
 public:
  struct Options {
    std::string dataFolder = "velmora-data";
    std::string downloadsFolder;  // empty: no downloads
    std::string signatureKey = "VlmST-01";
    std::string statusFile;
    std::string signingKeyFile;  // private Ed25519 key (hex) for the .sig files
    uint64_t speedTestBytes = 8u << 20;
  };

  static constexpr size_t kMaxBody = 64u << 20;
  static constexpr size_t kMaxHeaders = 100;

  explicit ServerApp(Options options);

  // Installs the routes, limits and the one-line request log on a server.
  void Register(httplib::Server& server);

  // The signature a report text carries: MD5 of its Windows-1252 bytes and the key, in hex.
  static std::string Signature(const std::string& reportText, const std::string& key);

 private:
  Options options_;
  std::mutex mutex_;  // the index is written by one request at a time
  Submissions submissions_;
  std::string signingKey_;
};

}  // namespace velmora::server
