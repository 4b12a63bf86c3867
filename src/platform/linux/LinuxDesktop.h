#pragma once

#include <memory>
#include <string>

#include "platform/host/HostDesktop.h"

struct xcb_connection_t;

namespace velmora {

// The X11 desktop through xcb: the stacking order of the window manager (or the root window's
// children without one), the titles, ICCCM's iconify request.
class LinuxDesktop : public HostDesktop {
 public:
  // `display` as in DISPLAY ("" for the variable's own).
  explicit LinuxDesktop(std::string display = "");
  ~LinuxDesktop() override;
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  std::vector<Window> TopLevelWindows() override;
  bool Minimise(uint32_t window) override;
  bool Viewable(uint32_t window) override;
  bool ScreenPicturesPossible() override;

 private:
  // The connection, made on first use; nullptr without a display.
  xcb_connection_t* Connection();
  uint32_t Atom(const char* name);
  std::string Title(uint32_t window);

  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  bool tried_ = false;
  uint32_t root_ = 0;
};

}  // namespace velmora
