/*
 * Holds a TerminateRequest caught from a handler until RaiseHeld throws it again.
 */
#include "base/HeldTermination.h"

namespace velmora {

bool HeldTermination::Run(const std::function<void()>& handler) {
  try {
    handler();
    return false;
  } catch (const TerminateRequest& request) {
    held_ = request;
    return true;
  }
}

void HeldTermination::RaiseHeld() {
  if (!held_) return;
  // Copied before reset, so a second RaiseHeld finds nothing.
  const TerminateRequest request = *held_;
  held_.reset();
  throw request;
}

}  // namespace velmora
