#pragma once

#include <signal.h>

namespace velmora {

// Holds SIGPIPE back on this thread while it lives and takes a pending one away at the end: a
// program or FIFO reader that stops reading early must not end this process; the write answers
// EPIPE instead.
class BrokenPipeGuard {
 public:
  BrokenPipeGuard();
  ~BrokenPipeGuard();
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
};

}  // namespace velmora
