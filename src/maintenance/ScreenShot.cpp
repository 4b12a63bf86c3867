#include "maintenance/ScreenShot.h"

#include <QBuffer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <thread>

#include "base/Guard.h"
#include "maintenance/vlmScreenCapture.h"
#include "platform/files/GermanErrorText.h"
#include "platform/files/HostFileSystem.h"
#include "platform/host/Ui.h"
#include "platform/machine/vlmSysInfo.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

constexpr const char* kComponent = "formMain";
constexpr auto kHideLimit = 3s;
constexpr const char* kConfirmCaption = "Bildschirmfoto senden";
constexpr const char* kConfirmText =
    "Dieses Bild wird an den Velmora-Server gesendet. Bitte prüfen Sie, dass es nichts "
    "Vertrauliches zeigt.";
// What the windows below need to paint the area the hidden one covered.
constexpr auto kGrace = 250ms;

// The picture as a Windows bitmap file with 24 bits per pixel.
Bytes BitmapFile(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return {};
  return Bytes(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Lets events through while `waiting` holds, at most for `limit`.
void PumpWhile(const std::function<bool()>& waiting, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (waiting() && std::chrono::steady_clock::now() < end) {
    Ui::Get().PumpEvents();
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

void ScreenShot::WaitUntilHidden(uint32_t window) {
  HostDesktop* desktop = services_.desktop;
  PumpWhile([&] { return desktop && desktop->Viewable(window); }, kHideLimit);
  PumpWhile([] { return true; }, kGrace);
}

void ScreenShot::PreallocateScreenShot() {
  Guard guard(kComponent, "PreallocateScreenShot");
  guard.Do([&] {
    if (!spy_) spy_ = std::make_unique<clsWindowSpy>(services_.desktop);
    uint32_t browser = 0;
    if (spy_->FindApplicationByTitleWithWildCard("*Velmora Downloads*", browser) &&
        services_.desktop->Minimise(browser)) {
      WaitUntilHidden(browser);
    }
  });
  guard.Do([&] { stored_ = vlmScreenCapture(services_.desktop).Picture(); });
}

std::optional<QImage> ScreenShot::TakeWithout(QWidget& mainWindow) {
  vlmScreenCapture capture(services_.desktop);
  if (!capture.Possible()) return std::nullopt;
  const auto window = static_cast<uint32_t>(mainWindow.winId());
  // The window comes back whatever happens while it is away.
  struct Hidden {
    explicit Hidden(QWidget& shown) : widget(shown) { widget.hide(); }
    ~Hidden() { widget.show(); }
    QWidget& widget;
  } hidden(mainWindow);
  WaitUntilHidden(window);
  return capture.Picture();
}

void ScreenShot::SendScreen(bool newCapture, QWidget& mainWindow) {
  Guard guard(kComponent, "SendScreen");
  AppObjects& app = services_.submission.app;
  std::string file;
  guard.Do([&] {
    vlmSysInfo info(services_.submission.facts, app.MachineRegistry(), app.Paths());
    file = app.gFileUtility->FilePathName(info.WindowsTempPath(), "vlmScreen.bmp");
    app.gFileUtility->FileDelete(file);
  });
  if (file.empty()) return;
  if (!stored_ || newCapture) {
    std::optional<QImage> picture;
    guard.Do([&] { picture = TakeWithout(mainWindow); });
    // Never an old or empty picture sent as if it were the screen now.
    if (!picture) {
      Ui::Get().MessageBox(kNotPossible, "", Ui::Buttons::Ok, Ui::Icon::Information);
      return;
    }
    stored_ = std::move(picture);
  }
  const Bytes bitmap = BitmapFile(*stored_);
  // The user sees what leaves the machine: a window with customer data may be on the screen.
  if (bitmap.empty() || !Ui::Get().ConfirmPicture(kConfirmCaption, kConfirmText, bitmap)) return;
  int error = EIO;
  guard.Do([&] {
    int32_t length = -1;
    int32_t start = 1;
    error = app.gFileUtility->FileByteArray(file, length, start, bitmap);
  });
  if (error != 0) {
    Ui::Get().MessageBox(
        "Das Bildschirmfoto konnte nicht gespeichert werden: " + GermanErrorText::ForHost(error),
        "", Ui::Buttons::Ok, Ui::Icon::Critical);
    return;
  }
  guard.Do([&] {
    ReportSubmission submission(services_.submission);
    submission.SubmitReport({}, false, file, false, "Screen-Shot");
    // Once it arrived the picture is gone from the machine; a failed post names it and keeps it.
    if (submission.LastOutcome().filePosted) app.gFileUtility->FileDelete(file);
  });
}

}  // namespace velmora
