/*
 * Runs a loopback TCP listener on a port the kernel picks and a background thread that serves
 * connections one at a time. Each connection is read until its head and any announced body have
 * arrived, the bytes are recorded under the mutex, and the script's steps are sent in order. The
 * destructor sets the stop flag under the same mutex and joins the thread, which sees the flag
 * within one 50 ms poll or after the connection in hand is fully answered.
 */
#include "RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velmora::testing {

RawPeer::RawPeer(std::vector<Step> script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The zeroed address leaves port 0, so bind takes any free port and getsockname reads back which
  // one it was.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback port for the raw peer");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ and port_ are set, because Serve reads listener_ at
  // once.
  thread_ = std::thread([this] { Serve(); });
}

RawPeer::~RawPeer() {
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  // Joining before close keeps Serve from polling a closed descriptor.
  thread_.join();
  close(listener_);
}

std::string RawPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawPeer::Requests() const {
  const std::lock_guard guard(lock_);
  return requests_;
}

void RawPeer::Serve() {
  while (true) {
    {
      const std::lock_guard guard(lock_);
      if (stopping_) return;
    }
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Answer(connection);
    close(connection);
  }
}

void RawPeer::Answer(int connection) {
  std::string request;
  size_t wanted = std::string::npos;
  char buffer[4096];
  while (wanted == std::string::npos || request.size() < wanted) {
    pollfd readable{connection, POLLIN, 0};
    // Five seconds of silence, end of stream or a read error ends the read, and the partial
    // request is still recorded.
    if (poll(&readable, 1, 5000) <= 0) break;
    const ssize_t got = read(connection, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
    const size_t head = request.find("\r\n\r\n");
    if (wanted == std::string::npos && head != std::string::npos) {
      size_t length = 0;
      const size_t field = request.find("Content-Length: ");
      if (field != std::string::npos && field < head)
        length = std::stoul(request.substr(field + 16));
      // For example, a blank line at offset 40 with a length of 2 means 46 bytes in all.
      wanted = head + 4 + length;
    }
  }
  {
    const std::lock_guard guard(lock_);
    requests_.push_back(request);
  }
  for (const auto& step : script_) {
    // A short or failed send stops the script, and Serve then closes the connection.
    if (!step.bytes.empty() && send(connection, step.bytes.data(), step.bytes.size(),
                                    MSG_NOSIGNAL) != static_cast<ssize_t>(step.bytes.size())) {
      return;
    }
    // The pause runs even for empty bytes, so a step can be a delay alone.
    std::this_thread::sleep_for(step.pauseAfter);
  }
}

}  // namespace velmora::testing
