/*
 * Blocks SIGPIPE on the calling thread for the object's life and restores the earlier mask
 * afterwards.
 */
#include "platform/linux/BrokenPipeGuard.h"

#include <pthread.h>

#include <ctime>

namespace velmora {

BrokenPipeGuard::BrokenPipeGuard() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
}

BrokenPipeGuard::~BrokenPipeGuard() {
  const timespec noWait{0, 0};
  // Each zero-timeout wait removes one pending SIGPIPE at once, so none is delivered when the mask
  // is restored.
  while (sigtimedwait(&pipe_, nullptr, &noWait) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace velmora
