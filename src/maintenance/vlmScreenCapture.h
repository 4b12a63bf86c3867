#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

#include "platform/host/HostDesktop.h"

namespace velmora {

// Pictures of the screen, or of one window, taken from what the window system shows.
class vlmScreenCapture {
 public:
  explicit vlmScreenCapture(HostDesktop* desktop) : desktop_(desktop) {}

  // Whether pictures can be taken here at all.
  bool Possible() const;
  // A new picture of the window's whole rectangle (0: the whole primary screen). Nothing where
  // no picture can be taken: no desktop, a Wayland session, a window system without screen
  // pictures (Qt's offscreen platform).
  std::optional<QImage> Picture(uint32_t window = 0);

 private:
  HostDesktop* desktop_;
};

}  // namespace velmora
