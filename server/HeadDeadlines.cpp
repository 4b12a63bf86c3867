/*
 * Tracks each connection's head deadline under one mutex. The server reports a connection's course
 * through Started, HeadDone, RequestDone and Closed, and Admit counts the heads in progress per
 * address. A sweeper thread from StartSweeping shuts late sockets. The destructor sets stopping_
 * under the lock and wakes that thread, then joins it before the map goes away.
 */
#include "HeadDeadlines.h"

#include <sys/socket.h>

#include <algorithm>

namespace velmora::server {

HeadDeadlines::HeadDeadlines(std::chrono::milliseconds deadline, size_t headsPerAddress)
    : deadline_(deadline), headsPerAddress_(headsPerAddress) {}

HeadDeadlines::~HeadDeadlines() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
}

void HeadDeadlines::StartSweeping() {
  // Late heads are found within a tenth of the deadline (at least every 50 ms).
  const auto period =
      std::max(std::chrono::milliseconds(50), std::chrono::milliseconds(deadline_.count() / 10));
  // With a 2000 ms deadline the thread sweeps every 200 ms; with a 300 ms deadline, every 50 ms.
  sweeper_ = std::thread([this, period] {
    std::unique_lock lock(mutex_);
    // wait_for returns true only once stopping_ is set; on a timeout the lock is dropped because
    // Sweep takes it itself.
    while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
      lock.unlock();
      Sweep(Clock::now());
      lock.lock();
    }
  });
}

size_t HeadDeadlines::HeadsFrom(const std::string& address) const {
  // Runs under the caller's lock; connections between requests (sendingHead false) do not count
  // against the address.
  return static_cast<size_t>(
      std::count_if(connections_.begin(), connections_.end(), [&address](const auto& entry) {
        return entry.second.sendingHead && entry.second.address == address;
      }));
}

bool HeadDeadlines::Admit(const std::string& address) const {
  const std::lock_guard lock(mutex_);
  return HeadsFrom(address) < headsPerAddress_;
}

void HeadDeadlines::Started(const void* connection, int fd, const std::string& address) {
  const std::lock_guard lock(mutex_);
  connections_[connection] = {fd, address, Clock::now(), true};
}

void HeadDeadlines::HeadDone(const void* connection) {
  const std::lock_guard lock(mutex_);
  const auto found = connections_.find(connection);
  if (found != connections_.end()) found->second.sendingHead = false;
}

void HeadDeadlines::RequestDone(const void* connection) {
  const std::lock_guard lock(mutex_);
  const auto found = connections_.find(connection);
  if (found == connections_.end()) return;
  // The next request's head starts now, so its deadline counts from the end of the previous
  // request.
  found->second.sendingHead = true;
  found->second.headStart = Clock::now();
}

void HeadDeadlines::Closed(const void* connection) {
  const std::lock_guard lock(mutex_);
  connections_.erase(connection);
}

size_t HeadDeadlines::Sweep(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  size_t shut = 0;
  for (auto& [key, connection] : connections_) {
    if (!connection.sendingHead || now - connection.headStart < deadline_) continue;
    // Once only: the library closes the socket soon and tells Closed.
    connection.sendingHead = false;
    shutdown(connection.fd, SHUT_RDWR);
    ++shut;
  }
  return shut;
}

}  // namespace velmora::server
