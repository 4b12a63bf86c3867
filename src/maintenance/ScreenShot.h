#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>

#include "maintenance/clsWindowSpy.h"
#include "platform/app/AppObjects.h"
#include "platform/host/HostDesktop.h"
#include "report/ReportSubmission.h"

class QWidget;

namespace velmora {

// The main window's picture of the screen for the hotline: taken at start-up, taken again
// without the window itself, sent as a bitmap file.
class ScreenShot {
 public:
  static constexpr const char* kNotPossible =
      "Ein Bildschirmfoto ist auf diesem System nicht möglich.";

  struct Services {
    ReportSubmission::Services submission;
    HostDesktop* desktop;  // nothing: no pictures, no windows
  };

  explicit ScreenShot(Services services) : services_(std::move(services)) {}

  // Before the main window shows: a download browser window minimised, then the whole screen.
  void PreallocateScreenShot();
  // With `newCapture` (or no picture yet) the screen is taken again, the main window hidden
  // meanwhile; the picture goes to the maker's server as "vlmScreen.bmp".
  void SendScreen(bool newCapture, QWidget& mainWindow);

  bool HasPicture() const { return stored_.has_value(); }

 private:
  // Lets events through until the window is off the screen, at most a few seconds, then a
  // moment more for the windows below to paint what it covered.
  void WaitUntilHidden(uint32_t window);
  std::optional<QImage> TakeWithout(QWidget& mainWindow);

  Services services_;
  std::unique_ptr<clsWindowSpy> spy_;
  std::optional<QImage> stored_;
};

}  // namespace velmora
