#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velmora::testing {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

LoopbackListener::LoopbackListener() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof(address);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd_, kBacklog) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("no loopback port to listen on");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  for (const int filler : fillers_) close(filler);
  close(fd_);
}

bool LoopbackListener::FillBacklog() {
  // The kernel keeps up to backlog + 1 finished connections that nobody accepts and drops the
  // opening packet of any further one. Only after that many are made does an attempt that
  // does not finish mean a full queue: on a busy machine the answer to an early one may just
  // be late.
  const sockaddr_in address = Loopback(port_);
  int made = 0;
  for (int i = 0; i < 64; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    fillers_.push_back(fd);
    connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    pollfd done{fd, POLLOUT, 0};
    const bool full = made > kBacklog;
    if (poll(&done, 1, full ? 300 : 5000) == 0) {
      if (full) return true;
      continue;
    }
    ++made;
  }
  return false;
}

int LoopbackListener::FreePort() {
  return LoopbackListener().Port();
}

bool LoopbackListener::Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Loopback(port);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

}  // namespace velmora::testing
