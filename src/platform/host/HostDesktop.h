#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The windows of the user's desktop, as its window system knows them.
class HostDesktop {
 public:
  struct Window {
    uint32_t id = 0;
    std::string title;  // UTF-8
  };

  virtual ~HostDesktop() = default;

  // The top-level windows, the topmost first; none without a desktop.
  virtual std::vector<Window> TopLevelWindows() = 0;
  // Asks the window manager to minimise the window; false when the request could not be sent.
  virtual bool Minimise(uint32_t window) = 0;
  // Whether the window is on the screen.
  virtual bool Viewable(uint32_t window) = 0;
  // Whether a program may take a picture of the screen here: a desktop that is not a Wayland
  // session, where a picture of the whole screen is black by design.
  virtual bool ScreenPicturesPossible() = 0;
};

}  // namespace velmora
