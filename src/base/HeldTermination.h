#pragma once

#include <functional>
#include <optional>

#include "base/TerminateRequest.h"

namespace velmora {

// Carries an order to end out of a modal window. No exception may cross the window system's
// event loop, so a button's handler that raises the order has it held here; the window closes,
// and the routine that showed it raises the order again once the modal loop has returned.
class HeldTermination {
 public:
  // Runs the handler; true when it raised an order to end, which is then held.
  bool Run(const std::function<void()>& handler);
  // Raises the held order again, if there is one.
  void RaiseHeld();

 private:
  std::optional<TerminateRequest> held_;
};

}  // namespace velmora
