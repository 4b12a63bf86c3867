#pragma once

class QWidget;

namespace velmora {

// Where the tool's windows appear on a desktop. Called while a window is being shown (from its
// show event), when its native window exists but is not yet mapped.
class WindowPlace {
 public:
  // The window's frame at the top left corner of the screen. The window manager would place a
  // window itself unless the position is stated explicitly, even when it is already (0, 0).
  static void TopLeft(QWidget& window);
  // Tells the window manager that the window belongs to its parent's window: it stays above it,
  // and leaves the desktop with it.
  static void Owned(QWidget& window);
};

}  // namespace velmora
