#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

// An HTTP peer on a raw socket of 127.0.0.1 that answers every connection with a script: the
// request is read (head and announced body) and kept, then each step's bytes are sent with a
// pause after them; the connection is closed at the end. For what a real server never does:
// cut bodies, stalls, trickles, answers split anywhere.
class RawPeer {
 public:
  struct Step {
    std::string bytes;
    std::chrono::milliseconds pauseAfter{0};
  };

  explicit RawPeer(std::vector<Step> script);
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  // The requests received so far, each as it arrived.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Answer(int connection);

  std::vector<Step> script_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace velmora::testing
