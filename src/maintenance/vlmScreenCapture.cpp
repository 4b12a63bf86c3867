/*
 * Takes a picture of a window or of the whole primary screen, only on the X11 (xcb) platform and
 * only when the desktop allows screen pictures.
 */
#include "maintenance/vlmScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace velmora {

bool vlmScreenCapture::Possible() const {
  return desktop_ && desktop_->ScreenPicturesPossible() &&
         QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<QImage> vlmScreenCapture::Picture(uint32_t window) {
  if (!Possible()) return std::nullopt;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  // Qt's grabWindow with window 0 grabs the entire screen.
  const QPixmap picture = screen->grabWindow(window);
  if (picture.isNull()) return std::nullopt;
  return picture.toImage();
}

}  // namespace velmora
