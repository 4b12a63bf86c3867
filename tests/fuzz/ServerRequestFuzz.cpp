#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSetup.h"
#include "ServerApp.h"

namespace {

using velmora::server::ServerApp;

// The server on a free port of 127.0.0.1 with a data folder of its own and small limits, for
// the whole run.
class FuzzedServer {
 public:
  FuzzedServer() {
    folder_ = std::filesystem::temp_directory_path() /
              ("velmora-fuzz-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    ServerApp::Options options;
    options.dataFolder = (folder_ / "data").string();
    options.speedTestBytes = 1000;
    options.maxFileBytes = 1u << 20;
    options.maxStoreBytes = 64u << 20;
    options.limits.maxBodyBytes = 4u << 20;
    options.limits.headSeconds = 2;
    app_ = std::make_unique<ServerApp>(options);
    port_ = app_->Listen("127.0.0.1", 0);
    if (port_ == 0) std::abort();
  }
  ~FuzzedServer() {
    app_.reset();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  // Sends the bytes from a local address, ends the sending side and reads until the server
  // closes or is silent for `waitMs`.
  std::string Exchange(const std::string& bytes, const char* from, int waitMs) const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    (void)!bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      pollfd wait{fd, POLLIN, 0};
      char buffer[4096];
      while (poll(&wait, 1, waitMs) > 0) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<size_t>(got));
      }
    }
    close(fd);
    return answer;
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ServerApp> app_;
  int port_ = 0;
};

// The rest of the input sent as the first byte says: as it stands (any head), as the body of
// the post with its length, chunked, or as a body for a page that takes none.
std::string Request(uint8_t how, const std::string& rest) {
  switch (how % 4) {
    case 0:
      return rest;
    case 1:
      return "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\nContent-Length: " +
             std::to_string(rest.size()) + "\r\n\r\n" + rest;
    case 2: {
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", rest.size());
      return "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
             "chunked\r\n\r\n" +
             std::string(size) + rest + "\r\n0\r\n\r\n";
    }
    default:
      return "POST /kr32/post.asp?" + rest.substr(0, rest.size() / 2) +
             " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(rest.size() / 2) +
             "\r\n\r\n" + rest.substr(rest.size() / 2);
  }
}

}  // namespace

// Whatever a client sends, the server answers, closes or waits for the rest, and goes on
// serving others (a client of another address asks for the online test after each input).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzedServer server;
  static const bool silent = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silent;
  if (size == 0) return 0;
  server.Exchange(Request(data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)),
                  "127.0.0.1", 200);
  const std::string check = server.Exchange(
      "GET /kr32/post.asp?onlinetest=onlinetest HTTP/1.0\r\n\r\n", "127.0.0.2", 5000);
  if (check.find("<condition>ok</condition>") == std::string::npos) std::abort();
  return 0;
}
