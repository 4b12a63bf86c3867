/*
 * Creates the Qt application with a German locale, the windows' font and Qt's German translations.
 */
#include "app/QtApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/host/Twips.h"

namespace velmora {

std::unique_ptr<QApplication> QtApplication::Start(int& argc, char** argv, bool hasDisplay) {
  // The platform must be chosen before QApplication is constructed, because the constructor reads
  // it.
  if (!hasDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  auto application = std::make_unique<QApplication>(argc, argv);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QApplication::setFont(WindowFont());
  LoadGermanTexts(*application);
  return application;
}

QFont QtApplication::WindowFont() {
  QFont font(QStringLiteral("Liberation Sans Narrow"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PointsToPixels(8.25));
  return font;
}

bool QtApplication::LoadGermanTexts(QApplication& application) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool loaded = false;
  // Each catalogue found is installed and parented to the application, which deletes it; a missing
  // one is skipped, and one found is enough to return true.
  for (const char* name : {"qtbase_de", "qt_de"}) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromLatin1(name), folder)) continue;
    translator->setParent(&application);
    QApplication::installTranslator(translator.release());
    loaded = true;
  }
  return loaded;
}

}  // namespace velmora
