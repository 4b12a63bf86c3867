#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "AddressQuota.h"
#include "PreviewHelper.h"
#include "PreviewQueue.h"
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
    // This server's name among several on one store; empty for the sole one (see Submissions).
    std::string instance;
    std::string database;         // the index on a database server (see Index::Where)
    std::string downloadsFolder;  // empty: no downloads
    std::string signatureKey = "VlmST-01";
    std::string statusFile;
    uint64_t speedTestBytes = 8u << 20;
    uint64_t maxFileBytes = 64u << 20;  // the largest decoded file of a post
    uint64_t maxStoreBytes = Submissions::kDefaultMaxStoreBytes;
    uint64_t memoryBytes = 64u << 20;  // request data all connections hold in memory together
    uint64_t spoolBytes = 4ull << 30;  // request data waiting in temporary files together
    uint64_t addressBytesPerHour = 2ull << 30;  // what one client address may store
    HttpDaemon::Limits limits;
    // The program that makes bitmaps' previews, and its limits.
    std::string previewProgram = PreviewHelper::BesideThisProgram();
    PreviewHelper::Limits previews;
  };

  // The longest report text a post may carry (decoded bytes).
  static constexpr uint64_t kMaxReportBytes = 4u << 20;
  // The longest a field of a post may be: customer numbers, computer and file name.
  static constexpr uint64_t kMaxCustomerBytes = 64;
  static constexpr uint64_t kMaxNameBytes = 255;
  // The longest data path a customer may store: a Windows path.
  static constexpr uint64_t kMaxDataPathBytes = 260;
  // The most a file post's text can take for a file of `fileBytes`: compressed, Base64 with
  // its line breaks (%-escapes are decoded by then).
  static uint64_t EncodedFileBytes(uint64_t fileBytes);

  // What opening the store removed is told to `log`, one line each.
  explicit ServerApp(Options options, const Submissions::Log& log = {});

  ~ServerApp();

  // Serves on an IPv4 address and port (0: a free one); the port, or 0 when it cannot.
  int Listen(const std::string& host, int port);
  void Stop();

  // One more page for a method and path (exact), before Listen; for tests and tools.
  using Route = std::function<HttpResponse(const HttpRequest&)>;
  void AddRoute(const std::string& method, const std::string& path, Route route);

  // Returns once every preview that waited is made; for tests.
  void DrainPreviews() { previews_.Drain(); }

  // The answer to one request.
  HttpResponse Dispatch(const HttpRequest& request);

  // The signature a report text carries: MD5 of its Windows-1252 bytes and the key, in hex.
  static std::string Signature(const std::string& reportText, const std::string& key);

 private:
  Options options_;
  Submissions submissions_;
  AddressQuota quota_;
  PreviewQueue previews_;
  HttpResponse Download(const std::string& name);
  HttpResponse Post(const HttpRequest& request);
  HttpResponse DataPath(const HttpRequest& request);
  void PrepareSpeedTestFile();
  HttpResponse StoreReport(const HttpRequest& request, Submissions::Submission submission);
  HttpResponse StoreFile(const HttpRequest& request, Submissions::Submission submission,
                         const std::string& fileName);
  HttpResponse Keep(const std::string& address, const Submissions::Submission& submission);
  std::string PreviewState(const std::string& address, const std::string& head);
  static FormRules PostRules(uint64_t maxFileBytes);
  std::optional<uint64_t> MostFileBytes(const FormData& form, bool base64, bool zlib) const;

  std::map<std::pair<std::string, std::string>, Route> routes_;
  const FormRules postRules_;
  std::string speedTestFile_;
  HttpDaemon daemon_;
};

}  // namespace velmora::server
