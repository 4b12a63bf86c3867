/*
 * Places a tool window on the desktop through the QWindow behind the widget: at the top left, or
 * tied to its parent's window.
 */
#include "report/WindowPlace.h"

#include <QWidget>
#include <QWindow>

namespace velmora {

void WindowPlace::TopLeft(QWidget& window) {
  window.move(0, 0);
  if (QWindow* handle = window.windowHandle()) handle->setFramePosition(QPoint(0, 0));
}

void WindowPlace::Owned(QWidget& window) {
  const QWidget* owner = window.parentWidget();
  QWindow* handle = window.windowHandle();
  // Without a parent or a native window, nothing is set.
  if (owner && handle) handle->setTransientParent(owner->window()->windowHandle());
}

}  // namespace velmora
