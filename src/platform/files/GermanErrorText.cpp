/*
 * Turns host errno values and Windows error numbers into German messages for the user. Each kind
 * has a fixed table, built once on first use as a function-local static and looked up by number. A
 * number without an entry gets a German frame around the number itself, and for host errors also
 * around the host's own text. Only the numbers listed in the tables get a German sentence of their
 * own.
 */
#include "platform/files/GermanErrorText.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace velmora {
namespace {

const std::map<int, const char*>& HostTexts() {
  // The keys are the host's errno macros, so their numeric values follow the platform the file is
  // built for, and a macro the platform lacks stops the build.
  static const std::map<int, const char*> texts = {
      {EPERM, "Der Vorgang ist nicht erlaubt"},
      {ENOENT, "Die Datei oder der Ordner wurde nicht gefunden"},
      {EIO, "Ein- oder Ausgabefehler des Datenträgers"},
      {ENXIO, "Das Gerät ist nicht bereit oder nicht vorhanden"},
      {E2BIG, "Die Argumentliste ist zu lang"},
      {ENOEXEC, "Das Programm kann nicht ausgeführt werden"},
      {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar"},
      {ENOMEM, "Nicht genügend Arbeitsspeicher"},
      {EACCES, "Zugriff verweigert"},
      {EBUSY, "Das Gerät oder die Ressource ist belegt"},
      {EEXIST, "Die Datei ist bereits vorhanden"},
      {EXDEV, "Der Vorgang geht nicht über Laufwerksgrenzen"},
      {ENODEV, "Das Gerät ist nicht vorhanden"},
      {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"},
      {EISDIR, "Der Pfad ist ein Ordner"},
      {EINVAL, "Ungültiges Argument"},
      {ENFILE, "Im System sind zu viele Dateien geöffnet"},
      {EMFILE, "Das Programm hat zu viele Dateien geöffnet"},
      {ETXTBSY, "Die Datei wird gerade ausgeführt"},
      {EFBIG, "Die Datei ist zu groß"},
      {ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz"},
      {ESPIPE, "Die Datei erlaubt keinen wahlfreien Zugriff"},
      {EROFS, "Der Datenträger ist schreibgeschützt"},
      {EMLINK, "Zu viele Verknüpfungen"},
      {EPIPE, "Die Gegenseite hat die Verbindung beendet"},
      {ENAMETOOLONG, "Der Dateiname ist zu lang"},
      {ENOSYS, "Die Funktion ist auf diesem System nicht verfügbar"},
      {ENOTEMPTY, "Der Ordner ist nicht leer"},
      {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
      {EOPNOTSUPP, "Der Vorgang wird nicht unterstützt"},
      {EADDRINUSE, "Die Adresse wird bereits verwendet"},
      {ENETUNREACH, "Das Netzwerk ist nicht erreichbar"},
      {ECONNRESET, "Die Verbindung wurde von der Gegenseite zurückgesetzt"},
      {ENOTCONN, "Keine Verbindung"},
      {ETIMEDOUT, "Zeitüberschreitung der Verbindung"},
      {ECONNREFUSED, "Die Verbindung wurde abgelehnt"},
      {EHOSTUNREACH, "Der Rechner ist nicht erreichbar"},
      {ESTALE, "Die Netzwerkdatei ist nicht mehr gültig"},
      {EDQUOT, "Das Speicherkontingent ist überschritten"},
      {ECANCELED, "Der Vorgang wurde abgebrochen"},
  };
  return texts;
}

const std::map<int32_t, const char*>& WindowsTexts() {
  // Keyed by plain Windows error numbers, never by host errno values; the two tables are never
  // mixed.
  static const std::map<int32_t, const char*> texts = {
      {2, "Das System kann die angegebene Datei nicht finden."},
      {3, "Das System kann den angegebenen Pfad nicht finden."},
      {5, "Zugriff verweigert."},
      {32,
       "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess "
       "verwendet wird."},
      {87, "Falscher Parameter."},
      {112, "Auf dem Datenträger ist nicht genügend Speicherplatz."},
      {259, "Es sind keine weiteren Daten verfügbar."},
      {1009, "Die Konfigurationsregistrierungsdatenbank ist beschädigt."},
      {1010, "Der Konfigurationsregistrierungsschlüssel ist ungültig."},
      {1016,
       "Ein von der Registrierung gestarteter E/A-Vorgang konnte nicht ausgeführt werden. "
       "Die Registrierung konnte eine ihrer Dateien nicht lesen, schreiben oder "
       "speichern."},
  };
  return texts;
}

}  // namespace

std::string GermanErrorText::ForHost(int error) {
  const auto found = HostTexts().find(error);
  // A known number returns just the table's sentence, with no number added.
  if (found != HostTexts().end()) return found->second;
  // strerror supplies the host's text for the process's current locale, so an unmapped number n
  // reads "Systemfehler n (…)" with that text inside the parentheses.
  return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

std::string GermanErrorText::ForWindows(int32_t code) {
  const auto found = WindowsTexts().find(code);
  if (found != WindowsTexts().end()) return found->second;
  // An unmapped code such as 1234 gives "Fehler 1234.".
  return "Fehler " + std::to_string(code) + ".";
}

}  // namespace velmora
