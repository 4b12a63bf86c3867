#pragma once

#include <QApplication>
#include <QFont>
#include <memory>

namespace velmora {

// The program's Qt application: German standard texts ("Ja", "Nein", "Abbrechen"), and Qt's
// offscreen platform when the host has no display, so that the program runs instead of failing.
class QtApplication {
 public:
  static std::unique_ptr<QApplication> Start(int& argc, char** argv, bool hasDisplay);
  // The font of every window and box: the layouts' 8.25-point dialog font, in a narrow face so
  // that each text fits the place the layouts give it.
  static QFont WindowFont();
  // Loads Qt's German translations into the running application; false when they are missing.
  static bool LoadGermanTexts(QApplication& application);
};

}  // namespace velmora
