#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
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
    uint64_t maxFileBytes = 64u << 20;  // the largest decoded file of a post
    uint64_t maxStoreBytes = Submissions::kDefaultMaxStoreBytes;
  };

  static constexpr size_t kMaxBody = 64u << 20;
  static constexpr size_t kMaxHeaders = 100;

  // What opening the store removed is told to `log`, one line each.
  explicit ServerApp(Options options, const Submissions::Log& log = {});

  // Installs the routes, limits and the one-line request log on a server.
  void Register(httplib::Server& server);

  // The signature a report text carries: MD5 of its Windows-1252 bytes and the key, in hex.
  static std::string Signature(const std::string& reportText, const std::string& key);

 private:
  Options options_;
  std::mutex mutex_;  // the index is written by one request at a time
  Submissions submissions_;
  std::string signingKey_;
  // The signature of each download, made once per version of the file.
  struct SignedVersion {
    std::string stamp;
    std::string signature;
  };
  std::mutex signaturesMutex_;
  std::map<std::string, SignedVersion> signatures_;

  std::optional<std::string> SignatureOf(const std::string& path);
};

}  // namespace velmora::server
