#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ByteBudget.h"
#include "FormRules.h"
#include "HttpExchange.h"

struct MHD_Daemon;

namespace velmora::server {
class HeadDeadlines;
class WorkQueue;
}  // namespace velmora::server

namespace velmora::server {

// The server's connections on libmicrohttpd: an epoll loop per thread of a small pool, so
// that many slow clients never hold up the others; limits on connections (in all and per
// address), on idle connections and on every request body; files sent with sendfile. Each
// finished exchange is logged in one line on standard error.
class HttpDaemon {
 public:
  struct Limits {
    unsigned connections = 1000;
    unsigned connectionsPerAddress = 64;
    unsigned idleSeconds = 30;
    // A request head must be complete this long after it began, however slowly it comes;
    // from one address at most this many connections may be sending a head at once.
    unsigned headSeconds = 10;
    unsigned headsPerAddress = 8;
    // The event threads; they never wait for the disk.
    unsigned threads = 4;
    // Answers that wait (for the disk, for a signing) are made by these workers; posts wait in
    // them until their batch is on the disk, so more workers let more posts share one sync. At
    // most `queued` requests wait for a worker, none longer than `queueSeconds`.
    unsigned workers = 64;
    unsigned queued = 1024;
    unsigned queueSeconds = 30;
    uint64_t maxBodyBytes = 64u << 20;
    size_t maxHeaders = 100;
  };
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // The requests that take a body take form data, decoded while it arrives under the rules
  // for the request; any other request with a body is refused at once (413). A value larger
  // than `memoryBytes`, or than the memory all requests may hold together still allows, waits
  // in a temporary file of `spoolFolder`; when the room for those is spent too, 503.
  struct FormBodies {
    std::function<const FormRules*(const HttpRequest&)> rules;  // nothing: no body
    std::string spoolFolder;
    size_t memoryBytes = 256u << 10;
    uint64_t memoryBudget = 64u << 20;
    uint64_t diskBudget = 4ull << 30;
  };

  // Which requests are answered by a worker (the others on the event thread).
  using Deferred = std::function<bool(const HttpRequest&)>;

  HttpDaemon(Limits limits, Handler handler, FormBodies forms, Deferred deferred = {});
  ~HttpDaemon();
  HttpDaemon(const HttpDaemon&) = delete;
  HttpDaemon& operator=(const HttpDaemon&) = delete;

  // A header line every answer carries, the daemon's own answers (errors) too; before Listen.
  void AddHeader(const std::string& name, const std::string& value);

  // A certificate (with its chain) and its private key, both PEM.
  struct Tls {
    std::string certificate;
    std::string key;
  };

  // Listens on an IPv4 address and port (0: a free one), over TLS when given; the port
  // listened on, 0 on failure (a certificate or key that does not load among them).
  int Listen(const std::string& host, int port, const Tls* tls = nullptr);
  void Stop();
  // One line on standard error: what failed while a request was answered, which its client
  // is not told (paths, the database's texts).
  static void LogFailure(const HttpRequest& request, const std::string& detail);
  // Request data held in memory and waiting on the disk now, in bytes.
  uint64_t MemoryInUse() const { return memory_.Used(); }
  uint64_t SpoolInUse() const { return disk_.Used(); }

 private:
  friend struct HttpDaemonCallbacks;

  Limits limits_;
  Handler handler_;
  FormBodies forms_;
  Deferred deferred_;
  ByteBudget memory_;
  ByteBudget disk_;
  std::unique_ptr<HeadDeadlines> heads_;
  std::unique_ptr<WorkQueue> queue_;
  Tls tls_;  // held while the library may read it
  std::vector<std::pair<std::string, std::string>> headers_;
  MHD_Daemon* daemon_ = nullptr;
};

}  // namespace velmora::server
