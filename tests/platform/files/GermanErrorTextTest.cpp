/*
 * Checks that GermanErrorText gives German messages for host errno values and for Windows error
 * codes, and a numbered fallback for codes it does not know.
 */
#include "platform/files/GermanErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace velmora {
namespace {

// Every error number the tool meets has a German text of its own, never the host's English
// one; an unknown number is at least named.
TEST(GermanErrorText, HostErrorsInGerman) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz"},
      {EACCES, "Zugriff verweigert"},
      {EPERM, "Der Vorgang ist nicht erlaubt"},
      {ENOENT, "Die Datei oder der Ordner wurde nicht gefunden"},
      {EROFS, "Der Datenträger ist schreibgeschützt"},
      {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
  };
  for (const auto& c : cases) EXPECT_EQ(GermanErrorText::ForHost(c.error), c.text) << c.error;
  for (const int error :
       {EPERM,        ENOENT,       EIO,    EACCES, EEXIST,       EISDIR,    EINVAL, EMFILE,
        EFBIG,        ENOSPC,       EROFS,  EPIPE,  ENAMETOOLONG, ENOTEMPTY, ELOOP,  ETIMEDOUT,
        ECONNREFUSED, EHOSTUNREACH, EDQUOT, ENXIO,  EBUSY,        ETXTBSY,   ENOMEM}) {
    // Comparing against strerror catches any errno that would fall back to the host's own message.
    EXPECT_NE(GermanErrorText::ForHost(error), std::strerror(error)) << error;
  }
  // rfind at position 0 is a prefix test, so more text may follow the number.
  EXPECT_EQ(GermanErrorText::ForHost(4095).rfind("Systemfehler 4095", 0), 0u);
}

TEST(GermanErrorText, WindowsErrorsInGerman) {
  EXPECT_EQ(GermanErrorText::ForWindows(5), "Zugriff verweigert.");
  EXPECT_EQ(GermanErrorText::ForWindows(2), "Das System kann die angegebene Datei nicht finden.");
  EXPECT_EQ(GermanErrorText::ForWindows(1016).find("Registrierung") != std::string::npos, true);
  // An unknown Windows code gives "Fehler", the number and a full stop.
  EXPECT_EQ(GermanErrorText::ForWindows(4242), "Fehler 4242.");
}

}  // namespace
}  // namespace velmora
