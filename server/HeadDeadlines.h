#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace velmora::server {

// Every request head has a deadline of its own, however slowly its bytes trickle in: the
// socket of a connection whose head is not complete by then is shut down (the server library
// then closes it). A connection's next request on the same socket starts a new deadline. From
// one address only a few connections may be sending their head at the same time, so that
// reconnecting clients cannot fill the connection table with heads that never end.
// Safe to use from the server's threads; the sweep runs on a thread of its own.
class HeadDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  HeadDeadlines(std::chrono::milliseconds deadline, size_t headsPerAddress);
  ~HeadDeadlines();
  HeadDeadlines(const HeadDeadlines&) = delete;
  HeadDeadlines& operator=(const HeadDeadlines&) = delete;

  // Whether a new connection from this address may be accepted.
  bool Admit(const std::string& address) const;
  void Started(const void* connection, int fd, const std::string& address);
  void HeadDone(const void* connection);
  void RequestDone(const void* connection);
  // Called before the socket is closed: a shut-down never reaches a reused socket number.
  void Closed(const void* connection);

  // Shuts the sockets whose head is late at `now`; the number shut. The sweep thread calls it.
  size_t Sweep(Clock::time_point now);
  void StartSweeping();

 private:
  struct Connection {
    int fd = -1;
    std::string address;
    Clock::time_point headStart;
    bool sendingHead = true;
  };
  size_t HeadsFrom(const std::string& address) const;

  const std::chrono::milliseconds deadline_;
  const size_t headsPerAddress_;
  mutable std::mutex mutex_;
  std::map<const void*, Connection> connections_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace velmora::server
