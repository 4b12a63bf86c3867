#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "HttpExchange.h"

struct MHD_Daemon;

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
    // Posts wait in these threads until their batch is on the disk, so more threads let more
    // posts share one sync.
    unsigned threads = 64;
    uint64_t maxBodyBytes = 64u << 20;
    size_t maxHeaders = 100;
  };
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // Which bodies are form data, decoded while they arrive: a value larger than `memoryBytes`
  // waits in a temporary file of `spoolFolder` instead of memory.
  struct FormBodies {
    std::function<bool(const HttpRequest&)> wanted;
    std::string spoolFolder;
    size_t memoryBytes = 256u << 10;
  };

  HttpDaemon(Limits limits, Handler handler, FormBodies forms);
  ~HttpDaemon();
  HttpDaemon(const HttpDaemon&) = delete;
  HttpDaemon& operator=(const HttpDaemon&) = delete;

  // Listens on an IPv4 address and port (0: a free one); the port listened on, 0 on failure.
  int Listen(const std::string& host, int port);
  void Stop();

 private:
  friend struct HttpDaemonCallbacks;

  Limits limits_;
  Handler handler_;
  FormBodies forms_;
  MHD_Daemon* daemon_ = nullptr;
};

}  // namespace velmora::server
