#pragma once

#include <QApplication>
#include <memory>

namespace velmora {

// The program's Qt application: German standard texts ("Ja", "Nein", "Abbrechen"), and Qt's
// offscreen platform when the host has no display, so that the program runs instead of failing.
class QtApplication {
 public:
  static std::unique_ptr<QApplication> Start(int& argc, char** argv, bool hasDisplay);
  // Loads Qt's German translations into the running application; false when they are missing.
  static bool LoadGermanTexts(QApplication& application);
};

}  // namespace velmora
