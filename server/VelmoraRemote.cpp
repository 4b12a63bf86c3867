// VelmoraRemote: the demo remote-maintenance module that the maker's server hands out (signed,
// as "remoteaccess.exe"). It says that it started and takes the number the hotline gives; no
// connection is made. While it runs, "VelmoraRemote.started" beside it holds its process ID,
// so that a script can tell it runs and end it.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

constexpr const char* kStarted =
    "Das Fernwartungs-Modul wurde gestartet. Bitte geben Sie die von der Velmora Hotline "
    "genannte Nummer ein.";

// Removes the marker when the module ends.
class Marker {
 public:
  explicit Marker(std::filesystem::path path) : path_(std::move(path)) {
    std::ofstream(path_) << getpid() << "\n";
  }
  ~Marker() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  const Marker marker((error ? std::filesystem::current_path() : self.parent_path()) /
                      "VelmoraRemote.started");
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::cout << kStarted << "\n";
    return 0;
  }
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Velmora Fernwartung");
  auto* layout = new QVBoxLayout(&window);
  auto* text = new QLabel(QString::fromUtf8(kStarted));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* number = new QLineEdit;
  number->setPlaceholderText(QString::fromUtf8("Nummer der Velmora Hotline"));
  layout->addWidget(number);
  auto* connect = new QPushButton("&Verbinden");
  layout->addWidget(connect);
  QObject::connect(connect, &QPushButton::clicked, [&window, number] {
    QMessageBox::information(&window, "Velmora Fernwartung",
                             QString::fromUtf8("Dies ist das Demo-Modul: zur Nummer %1 wird "
                                               "keine Verbindung aufgebaut.")
                                 .arg(number->text()));
  });
  window.resize(360, 160);
  window.show();
  return application.exec();
}
