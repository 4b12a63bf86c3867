#pragma once

#include <cstdint>
#include <string>

#include "platform/host/HostDesktop.h"

namespace velmora {

// Finds a top-level window of the desktop by its title.
class clsWindowSpy {
 public:
  // Without a desktop no window is ever found.
  explicit clsWindowSpy(HostDesktop* desktop) : desktop_(desktop) {}

  // The first window from the top of the stacking order whose title (its first 255
  // characters) matches the pattern (the platform's Like); its handle is kept too.
  bool FindApplicationByTitleWithWildCard(const std::string& pattern, uint32_t& handle);
  uint32_t Handle() const { return handle_; }

 private:
  HostDesktop* desktop_;
  uint32_t handle_ = 0;
};

}  // namespace velmora
