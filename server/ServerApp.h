#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Submissions.h"

#include "HttpDaemon.h"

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
    HttpDaemon::Limits limits;
  };

  static constexpr size_t kMaxBody = 64u << 20;
  static constexpr size_t kMaxHeaders = 100;

  // What opening the store removed is told to `log`, one line each.
  explicit ServerApp(Options options, const Submissions::Log& log = {});

  ~ServerApp();

  // Serves on an IPv4 address and port (0: a free one); the port, or 0 when it cannot.
  int Listen(const std::string& host, int port);
  void Stop();

  // One more page for a method and path (exact), before Listen; for tests and tools.
  using Route = std::function<HttpResponse(const HttpRequest&)>;
  void AddRoute(const std::string& method, const std::string& path, Route route);

  // The answer to one request.
  HttpResponse Dispatch(const HttpRequest& request);

  // The signature a report text carries: MD5 of its Windows-1252 bytes and the key, in hex.
  static std::string Signature(const std::string& reportText, const std::string& key);

 private:
  Options options_;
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
  HttpResponse Download(const std::string& name);
  HttpResponse Post(const HttpRequest& request);
  HttpResponse DataPath(const HttpRequest& request);
  void PrepareSpeedTestFile();

  std::map<std::pair<std::string, std::string>, Route> routes_;
  std::string speedTestFile_;
  HttpDaemon daemon_;
};

}  // namespace velmora::server
