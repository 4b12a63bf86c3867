/*
 * Runs a libmicrohttpd server that turns each request into an HttpRequest, passes it to a handler
 * and queues the answer. The library calls the static hooks of HttpDaemonCallbacks: Admit and
 * Notify report connections to HeadDeadlines, Begin allocates one Exchange per request, and Access
 * runs repeatedly, first with the head, then once per body piece, then once with none. Access
 * answers early, feeds a FormDecoder, answers inline or defers to a WorkQueue; Finish frees the
 * Exchange and logs one line to stderr. Listen creates heads_ and queue_, which the hooks use, so
 * it runs before any request.
 */
#include "HttpDaemon.h"

#include "FormDecoder.h"
#include "HeadDeadlines.h"
#include "Index.h"
#include "NoRoom.h"
#include "WorkQueue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::server {
namespace {

constexpr const char* kTlsPriorities =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-RSA:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD";

// Local time to the second, as year-month-day, a T, then hours:minutes:seconds.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  return stamp;
}

// One exchange, from the first line of the request to the end of the answer.
struct Exchange {
  // target holds the raw text before '?' is split off into path and query.
  HttpRequest request;
  std::unique_ptr<FormDecoder> form;
  // Counts every body byte received, even those read and dropped after an early answer, against
  // maxBodyBytes.
  uint64_t bodyBytes = 0;
  std::exception_ptr failure;  // the body could not be kept
  bool started = false;
  bool chunked = false;
  bool answered = false;  // an answer was queued before the body was read
  bool deferred = false;  // the answer is made by a worker while the connection waits
  std::optional<HttpResponse> response;  // what the worker made
  // Stays 0 until Answer queues something; Finish writes no log line for an exchange with status
  // 0.
  int status = 0;
  // Bytes sent: the body's length, or the file's size from fstat.
  uint64_t size = 0;
};

// Appends each header in the library's order; a null key or value becomes an empty string, and
// MHD_YES keeps the iteration going.
MHD_Result Collect(void* headers, MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(headers)->emplace_back(
      key ? key : "", value ? value : "");
  return MHD_YES;
}

// An IPv4 or IPv6 address as text; empty for any other kind.
std::string AddressText(const sockaddr* address) {
  // Zeroed, so an address of another family yields an empty string.
  char text[INET6_ADDRSTRLEN] = {};
  if (address && address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address && address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

std::string RemoteAddress(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info ? AddressText(info->client_addr) : "";
}

// The path is left as the client sent it: the routes decode what they read themselves.
size_t KeepEscapes(void*, MHD_Connection*, char* text) {
  return std::char_traits<char>::length(text);
}

}  // namespace

struct HttpDaemonCallbacks {
  // MHD_NO makes the library close the socket before any request is read.
  static MHD_Result Admit(void* self, const sockaddr* address, socklen_t) {
    auto& daemon = *static_cast<HttpDaemon*>(self);
    return daemon.heads_->Admit(AddressText(address)) ? MHD_YES : MHD_NO;
  }

  // On close, heads_ forgets the connection; on start it gets the socket and address, so a head
  // that is not done in time can be cut off.
  static void Notify(void* self, MHD_Connection* connection, void**,
                     MHD_ConnectionNotificationCode code) {
    auto& daemon = *static_cast<HttpDaemon*>(self);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      daemon.heads_->Closed(connection);
      return;
    }
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info) daemon.heads_->Started(connection, info->connect_fd, RemoteAddress(connection));
  }

  // Runs before the first Access call; the returned pointer becomes *state for Access and Finish.
  // "/a?b=1" gives path "/a" and query "b=1"; without '?', substr(0, npos) keeps the whole target
  // as path.
  static void* Begin(void*, const char* uri, MHD_Connection*) {
    auto* exchange = new Exchange;
    exchange->request.target = uri ? uri : "";
    const size_t mark = exchange->request.target.find('?');
    exchange->request.path = exchange->request.target.substr(0, mark);
    if (mark != std::string::npos)
      exchange->request.query = exchange->request.target.substr(mark + 1);
    return exchange;
  }

  static MHD_Result Access(void* self, MHD_Connection* connection, const char*, const char* method,
                           const char* version, const char* upload, size_t* uploadSize,
                           void** state) {
    auto& daemon = *static_cast<HttpDaemon*>(self);
    auto& exchange = *static_cast<Exchange*>(*state);
    // The first call carries only the head.
    if (!exchange.started) return Start(daemon, connection, exchange, method, version);
    // Setting *uploadSize to 0 tells the library the piece was consumed.
    if (*uploadSize > 0) {
      const size_t size = *uploadSize;
      *uploadSize = 0;
      // A chunked body that is refused or passes the limit loses its connection: its end
      // is not to be waited for. The rest of an announced body is read and dropped.
      exchange.bodyBytes += size;
      // With maxBodyBytes 16384, pieces of 10000 and then 7000 bytes reach 17000, and MHD_NO
      // closes the connection.
      if (exchange.bodyBytes > daemon.limits_.maxBodyBytes) return MHD_NO;
      if (exchange.answered) return exchange.chunked ? MHD_NO : MHD_YES;
      const bool kept = Keep(exchange, std::string_view(upload, size));
      return kept || !exchange.chunked ? MHD_YES : MHD_NO;
    }
    // The last call carries no body; an answer already queued needs nothing more.
    if (exchange.answered) return MHD_YES;
    // Set by a worker or by a refused submit; this is the call that comes after the resume.
    if (exchange.response) return Answer(daemon, connection, exchange, *exchange.response);
    if (!exchange.deferred) return Answer(daemon, connection, exchange, Respond(daemon, exchange));
    return Defer(daemon, connection, exchange);
  }

  // The connection waits, without its event thread, until a worker has made the answer; the
  // next call after it was resumed sends it. A full queue, or one that kept the request past
  // its deadline, answers 503.
  static MHD_Result Defer(HttpDaemon& daemon, MHD_Connection* connection, Exchange& exchange) {
    // Suspended before the job is submitted, since a worker may run it and resume the connection
    // at once.
    MHD_suspend_connection(connection);
    // late is true when the queue kept the job past queueSeconds; the request is then answered 503
    // without reaching the handler.
    const bool queued = daemon.queue_->Submit([&daemon, connection, &exchange](bool late) {
      exchange.response = late ? Busy() : Respond(daemon, exchange);
      MHD_resume_connection(connection);
    });
    if (!queued) {
      exchange.response = Busy();
      MHD_resume_connection(connection);
    }
    return MHD_YES;
  }

  static HttpResponse Busy() {
    return HttpResponse::Text(503, "ERROR : the server is busy, please try again later",
                              "text/plain");
  }

  // False once the body is refused.
  static bool Keep(Exchange& exchange, std::string_view piece) {
    if (exchange.failure) return false;
    try {
      return exchange.form->Add(piece);
    } catch (const std::exception&) {
      exchange.failure = std::current_exception();
      return false;
    }
  }

  // The form is finished before the handler runs, and a decoder problem answers with its own
  // status. NoRoom and Index::Failure are caught before std::exception, giving 507 and 503 instead
  // of 500; each failure is logged.
  static HttpResponse Respond(HttpDaemon& daemon, Exchange& exchange) {
    try {
      if (exchange.failure) std::rethrow_exception(exchange.failure);
      if (exchange.form) {
        exchange.request.form = exchange.form->Finish();
        if (const auto& problem = exchange.form->Problem()) {
          return HttpResponse::Text(problem->status, problem->text, "text/plain");
        }
      }
      return daemon.handler_(exchange.request);
    } catch (const NoRoom& full) {
      HttpDaemon::LogFailure(exchange.request, full.what());
      return HttpResponse::Text(507, "ERROR : the store is full", "text/plain");
    } catch (const Index::Failure& failure) {
      HttpDaemon::LogFailure(exchange.request, failure.what());
      return HttpResponse::Text(503, "ERROR : the server cannot answer now, please try again later",
                                "text/plain");
    } catch (const std::exception& failure) {
      HttpDaemon::LogFailure(exchange.request, failure.what());
      return HttpResponse::Text(500, "ERROR : the server failed", "text/plain");
    }
  }

  static MHD_Result Start(HttpDaemon& daemon, MHD_Connection* connection, Exchange& exchange,
                          const char* method, const char* version) {
    exchange.started = true;
    // The head is complete, so its deadline no longer applies to this connection.
    daemon.heads_->HeadDone(connection);
    exchange.request.method = method ? method : "";
    exchange.request.version = version ? version : "";
    exchange.request.remoteAddress = RemoteAddress(connection);
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &Collect, &exchange.request.headers);
    if (exchange.request.headers.size() > daemon.limits_.maxHeaders) {
      exchange.answered = true;
      return Answer(daemon, connection, exchange,
                    HttpResponse::Text(431, "ERROR : too many header lines", "text/plain"));
    }
    // Only routes whose rules are given get a decoder; every decoder draws on the daemon's shared
    // memory_ and disk_ budgets.
    const FormRules* rules = daemon.forms_.rules ? daemon.forms_.rules(exchange.request) : nullptr;
    if (rules) {
      exchange.form = std::make_unique<FormDecoder>(
          FormDecoder::Options{daemon.forms_.spoolFolder, daemon.forms_.memoryBytes,
                               &daemon.memory_, &daemon.disk_, rules});
    }
    // Two lengths would let this server and a proxy in front see different requests.
    if (exchange.request.Conflicting("Content-Length")) {
      exchange.answered = true;
      return Answer(daemon, connection, exchange,
                    HttpResponse::Text(400, "ERROR : conflicting Content-Length", "text/plain"));
    }
    const std::string length = exchange.request.Header("Content-Length");
    exchange.chunked = !exchange.request.Header("Transfer-Encoding").empty();
    // strtoull gives 0 for a missing or non-numeric value, so "abc" counts as no body unless the
    // request is chunked.
    const uint64_t announced = std::strtoull(length.c_str(), nullptr, 10);
    const bool body = exchange.chunked || announced > 0;
    if (body && !rules) {
      exchange.answered = true;
      return Answer(daemon, connection, exchange,
                    HttpResponse::Text(413, "ERROR : this address takes no body", "text/plain"));
    }
    // Answered before any body is read; Access then drops the pieces through the answered path.
    if (announced > daemon.limits_.maxBodyBytes) {
      exchange.answered = true;
      return Answer(daemon, connection, exchange,
                    HttpResponse::Text(413, "ERROR : the request is too large", "text/plain"));
    }
    // Decided from the head, but acted on only in the last Access call, after the body is read.
    exchange.deferred = daemon.deferred_ && daemon.deferred_(exchange.request);
    return MHD_YES;
  }

  static MHD_Result Answer(HttpDaemon& daemon, MHD_Connection* connection, Exchange& exchange,
                           const HttpResponse& answer) {
    MHD_Response* response = nullptr;
    uint64_t size = answer.body.size();
    if (!answer.file.empty()) {
      // When the file cannot be opened or measured, the answer becomes a plain 404; that answer
      // has no file, so the recursion ends after one step.
      const int fd = open(answer.file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat info {};
      if (fd >= 0 && fstat(fd, &info) == 0) {
        size = static_cast<uint64_t>(info.st_size);
        // The library sends the file with sendfile and closes it when done.
        response = MHD_create_response_from_fd64(size, fd);
      } else if (fd >= 0) {
        close(fd);
      }
      if (!response)
        return Answer(daemon, connection, exchange,
                      HttpResponse::Text(404, "Not Found", "text/plain"));
    } else {
      // MUST_COPY lets the library keep its own copy, since answer may be gone before sending
      // ends.
      response = MHD_create_response_from_buffer(
          answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    // Content-Type comes first, then the answer's own headers, then the daemon's headers added for
    // every answer.
    MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    for (const auto& [name, value] : daemon.headers_) {
      MHD_add_response_header(response, name.c_str(), value.c_str());
    }
    exchange.status = answer.status;
    exchange.size = size;
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // The queued response holds its own reference, so dropping ours here does not cut the send
    // short.
    MHD_destroy_response(response);
    return queued;
  }

  static void Finish(void* self, MHD_Connection* connection, void** state,
                     MHD_RequestTerminationCode) {
    // The unique_ptr frees the Exchange on every return, and *state is cleared so that it is not
    // used again.
    static_cast<HttpDaemon*>(self)->heads_->RequestDone(connection);
    std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(*state));
    *state = nullptr;
    if (!exchange || exchange->status == 0) return;
    char line[2048];
    // The path is cut to 1024 characters so the line fits the 2048-byte buffer.
    std::snprintf(line, sizeof line, "%s %s %s %s %d %llu\n", Stamp().c_str(),
                  exchange->request.remoteAddress.c_str(), exchange->request.method.c_str(),
                  exchange->request.path.substr(0, 1024).c_str(), exchange->status,
                  static_cast<unsigned long long>(exchange->size));
    std::fputs(line, stderr);
  }
};

void HttpDaemon::LogFailure(const HttpRequest& request, const std::string& detail) {
  char line[2048];
  // Path and detail are cut to 512 and 1024 characters to fit the buffer.
  std::snprintf(line, sizeof line, "%s %s %s %s failed: %s\n", Stamp().c_str(),
                request.remoteAddress.c_str(), request.method.c_str(),
                request.path.substr(0, 512).c_str(), detail.substr(0, 1024).c_str());
  std::fputs(line, stderr);
}

// memory_ and disk_ read their budgets from forms_ after it was moved in, so forms_ must be
// initialised before them.
HttpDaemon::HttpDaemon(Limits limits, Handler handler, FormBodies forms, Deferred deferred)
    : limits_(limits),
      handler_(std::move(handler)),
      forms_(std::move(forms)),
      deferred_(std::move(deferred)),
      memory_(forms_.memoryBudget),
      disk_(forms_.diskBudget) {}

HttpDaemon::~HttpDaemon() {
  Stop();
}

void HttpDaemon::AddHeader(const std::string& name, const std::string& value) {
  headers_.emplace_back(name, value);
}

// IPv4 only; a host that does not parse returns 0 before anything starts. Each call makes a new
// heads_ and queue_.
int HttpDaemon::Listen(const std::string& host, int port, const Tls* tls) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return 0;
  heads_ = std::make_unique<HeadDeadlines>(std::chrono::seconds(limits_.headSeconds),
                                           limits_.headsPerAddress);
  queue_ = std::make_unique<WorkQueue>(limits_.workers, limits_.queued,
                                       std::chrono::seconds(limits_.queueSeconds));
  // Suspend and resume must be allowed for Defer; the library polls with epoll on its own threads.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG |
                   MHD_ALLOW_SUSPEND_RESUME;
  std::vector<MHD_OptionItem> tlsOptions;
  if (tls) {
    tls_ = *tls;
    flags |= MHD_USE_TLS;
    // The pointers go into the member copy tls_, so they stay valid while the daemon runs.
    tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, tls_.certificate.data()});
    tlsOptions.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, tls_.key.data()});
    // TLS 1.2 and 1.3 only, with forward secrecy and AEAD ciphers: no RSA key exchange, no CBC.
    tlsOptions.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)});
  }
  tlsOptions.push_back({MHD_OPTION_END, 0, nullptr});
  daemon_ = MHD_start_daemon(
      flags, 0, &HttpDaemonCallbacks::Admit, this, &HttpDaemonCallbacks::Access, this,
      MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_NOTIFY_CONNECTION, &HttpDaemonCallbacks::Notify,
      this, MHD_OPTION_THREAD_POOL_SIZE, limits_.threads, MHD_OPTION_CONNECTION_LIMIT,
      limits_.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.connectionsPerAddress,
      MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_URI_LOG_CALLBACK,
      &HttpDaemonCallbacks::Begin, this, MHD_OPTION_NOTIFY_COMPLETED, &HttpDaemonCallbacks::Finish,
      this, MHD_OPTION_UNESCAPE_CALLBACK, &KeepEscapes, nullptr, MHD_OPTION_ARRAY,
      tlsOptions.data(), MHD_OPTION_END);
  // Sweeping starts only once the daemon runs; a failed start returns 0.
  if (!daemon_) return 0;
  heads_->StartSweeping();
  // With port 0 this is the port the system chose.
  const auto* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

// The waiting connections are answered first: the library must not stop with a connection
// that a worker would still resume.
void HttpDaemon::Stop() {
  // daemon_ is cleared so a second Stop, as from the destructor, skips the library.
  if (queue_) queue_->Close();
  if (daemon_) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

}  // namespace velmora::server
