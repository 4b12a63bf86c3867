#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace velmora::testing {

// A real desktop for the window tests: an X server of its own (Xvfb, on a free display number,
// its screen memory in a file) with the openbox window manager, driven from outside as a user
// would drive it, with xdotool. Everything it starts ends with it.
class XDesktop {
 public:
  struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  // The frame the window manager draws around a window, in pixels on each side.
  struct Frame {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
  };

  // Without `windowManager`, the bare X server.
  explicit XDesktop(bool windowManager = true);
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  // False, with the reason, where no X server or window manager could start.
  bool Ready() const { return ready_; }
  const std::string& Reason() const { return reason_; }
  // ":N"
  const std::string& Display() const { return display_; }

  // A shell command on this desktop, ended after ten seconds; what it printed.
  std::string Run(const std::string& command) const;
  // Starts a program on this desktop, ended with the desktop at the latest.
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments) const;
  // The first visible window whose title matches the extended regular expression and that is
  // not one of `except`, waiting up to `limit`; its X window id.
  std::optional<std::string> FindWindow(const std::string& title, std::chrono::milliseconds limit,
                                        const std::set<std::string>& except = {}) const;
  // True once the window is no longer on the screen, waiting up to `limit`.
  bool Gone(const std::string& window, std::chrono::milliseconds limit) const;
  bool Visible(const std::string& window) const;
  std::string Title(const std::string& window) const;
  // The window's inside on the screen (without the window manager's frame).
  Rect Geometry(const std::string& window) const;
  Frame FrameExtents(const std::string& window) const;
  // The window it belongs to (WM_TRANSIENT_FOR), as an id; empty when none.
  std::string Owner(const std::string& window) const;
  // Brings the window to the front and types the keys there ("alt+t", "Escape").
  void Keys(const std::string& window, const std::string& keys) const;
  void Click(int x, int y) const;
  // Presses the close button in the window's title bar.
  void CloseByTitleBar(const std::string& window) const;
  // What the screen shows in the area, averaged: 0 is black, 1 white.
  double Brightness(const Rect& area) const;
  // The whole screen as a PNG file.
  bool Picture(const std::string& path) const;
  // When the running test has failed: the screen as "<test>.png" beside the test program, its
  // name and what the program wrote to `log` on standard output.
  void ShowFailure(const std::string& log) const;

 private:
  bool StartServer();
  bool StartWindowManager();

  TempFolder folder_;
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> windowManager_;
  bool ready_ = false;
  std::string reason_;
};

}  // namespace velmora::testing
