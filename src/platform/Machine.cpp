/*
 * Builds a machine root once: the drive_c directory tree, the dosdevices links and three registry
 * hive files. A creation lock file serialises the work across processes, and system.reg shows that
 * it is finished. The root comes from the environment. Regional values for the user hive come from
 * the host locale, with strftime pictures translated into date and time pictures.
 */
#include "platform/Machine.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "codec/CodePage.h"
#include "platform/AtomicFile.h"
#include "platform/Hive.h"
#include "platform/linux/WineRegistry.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// UTF-16LE text followed by a two-byte terminator, so "ab" becomes 6 bytes.
Bytes Sz(const std::string& text) {
  return CodePage::Utf8ToUtf16Le(text) + std::string(2, '\0');
}

// Little-endian: 10 becomes 0A 00 00 00.
Bytes Dword(uint32_t value) {
  Bytes bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// Walks the backslash-separated path from the root, calling Add for each part and stamping each
// key on the way with `now`. An empty path returns the root.
HiveKey& KeyAt(Hive& hive, std::u16string_view path, uint64_t now) {
  HiveKey* key = &hive.Root();
  size_t start = 0;
  while (start < path.size()) {
    size_t stop = path.find(u'\\', start);
    if (stop == std::u16string_view::npos) stop = path.size();
    key = &key->Add(path.substr(start, stop - start));
    key->modified = now;
    start = stop + 1;
  }
  return *key;
}

Hive MachineHive(const std::string& login, uint64_t now) {
  Hive hive("\\\\Machine", now);
  HiveKey& version = KeyAt(hive, u"Software\\Microsoft\\Windows NT\\CurrentVersion", now);
  version.SetValue(u"CSDVersion", regType::Sz, Sz(""));
  version.SetValue(u"CurrentBuild", regType::Sz, Sz("19045"));
  version.SetValue(u"CurrentBuildNumber", regType::Sz, Sz("19045"));
  version.SetValue(u"CurrentMajorVersionNumber", regType::Dword, Dword(10));
  version.SetValue(u"CurrentMinorVersionNumber", regType::Dword, Dword(0));
  version.SetValue(u"CurrentVersion", regType::Sz, Sz("6.3"));
  version.SetValue(u"ProductName", regType::Sz, Sz("Windows 10 Pro"));
  version.SetValue(u"RegisteredOwner", regType::Sz, Sz(login));
  version.SetValue(u"SystemRoot", regType::Sz, Sz("C:\\windows"));
  HiveKey& windows = KeyAt(hive, u"Software\\Microsoft\\Windows\\CurrentVersion", now);
  windows.SetValue(u"ProgramFilesDir", regType::Sz, Sz("C:\\Program Files"));
  HiveKey& environment =
      KeyAt(hive, u"System\\ControlSet001\\Control\\Session Manager\\Environment", now);
  environment.SetValue(u"TEMP", regType::ExpandSz, Sz("C:\\windows\\temp"));
  environment.SetValue(u"windir", regType::ExpandSz, Sz("C:\\windows"));
  KeyAt(hive, u"System\\ControlSet001\\Hardware Profiles\\Current", now);
  // A link key whose SymbolicLinkValue names ControlSet001. The value is UTF-16LE without the
  // terminator that Sz adds.
  HiveKey& link = KeyAt(hive, u"System\\CurrentControlSet", now);
  link.isLink = true;
  link.SetValue(u"SymbolicLinkValue", regType::Link,
                CodePage::Utf8ToUtf16Le("\\Registry\\Machine\\System\\ControlSet001"));
  return hive;
}

Hive UserHive(const std::string& login, const RegionalSettings& regional, uint64_t now) {
  Hive hive(std::string("\\\\User\\\\") + WineRegistry::kUserSid, now);
  HiveKey& environment = KeyAt(hive, u"Environment", now);
  // TEMP and TMP both name the Temp directory that Create makes under drive_c/users/<login>.
  const std::string temp = "C:\\users\\" + login + "\\Temp";
  environment.SetValue(u"TEMP", regType::ExpandSz, Sz(temp));
  environment.SetValue(u"TMP", regType::ExpandSz, Sz(temp));
  HiveKey& international = KeyAt(hive, u"Control Panel\\International", now);
  international.SetValue(u"LocaleName", regType::Sz, Sz(regional.localeName));
  international.SetValue(u"sDecimal", regType::Sz, Sz(regional.decimal));
  international.SetValue(u"sLongDate", regType::Sz, Sz(regional.longDate));
  international.SetValue(u"sShortDate", regType::Sz, Sz(regional.shortDate));
  international.SetValue(u"sThousand", regType::Sz, Sz(regional.thousand));
  international.SetValue(u"sTimeFormat", regType::Sz, Sz(regional.timeFormat));
  return hive;
}

// A link that already exists is kept. Errors are ignored, so an ordinary file or directory in that
// place stays as it is.
void Link(const fs::path& link, const fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(link, error)) fs::create_directory_symlink(target, link, error);
}

// A strftime picture as a Windows date picture ("%d.%m.%Y" is "dd.MM.yyyy").
std::string WindowsPicture(std::string_view format) {
  std::string picture;
  for (size_t i = 0; i < format.size(); ++i) {
    // Plain characters are copied, and so is a lone '%' at the end.
    if (format[i] != '%' || i + 1 == format.size()) {
      picture += format[i];
      continue;
    }
    // A conversion with no entry here is dropped: "%a %d" gives " dd". "%I:%M %p" gives "hh:mm
    // tt".
    switch (format[++i]) {
      case 'd':
        picture += "dd";
        break;
      case 'e':
        picture += "d";
        break;
      case 'm':
        picture += "MM";
        break;
      case 'Y':
        picture += "yyyy";
        break;
      case 'y':
        picture += "yy";
        break;
      case 'H':
        picture += "HH";
        break;
      case 'I':
        picture += "hh";
        break;
      case 'M':
        picture += "mm";
        break;
      case 'S':
        picture += "ss";
        break;
      case 'p':
        picture += "tt";
        break;
      case 'T':
        picture += "HH:mm:ss";
        break;
      case 'R':
        picture += "HH:mm";
        break;
      case 'r':
        picture += "hh:mm:ss tt";
        break;
      case 'D':
        picture += "MM/dd/yy";
        break;
      case 'F':
        picture += "yyyy-MM-dd";
        break;
      default:
        break;
    }
  }
  return picture;
}

// Chosen by how the short date starts. "dd.MM.yyyy" gives "dddd, d. MMMM yyyy", a date starting
// with "y" gives year first, and anything else gives month first.
std::string LongDate(const std::string& shortDate) {
  if (shortDate.starts_with("d")) {
    return shortDate.find('.') != std::string::npos ? "dddd, d. MMMM yyyy" : "dddd, d MMMM yyyy";
  }
  if (shortDate.starts_with("y")) return "yyyy MMMM d, dddd";
  return "dddd, MMMM d, yyyy";
}

}  // namespace

RegionalSettings RegionalSettings::FromHost() {
  RegionalSettings settings;
  std::string name;
  // The first non-empty variable among LC_ALL, LC_TIME and LANG is used.
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  const std::string language = name.substr(0, name.find_first_of(".@"));
  // The name must open as a locale and begin "ll_CC". "de_DE.UTF-8@euro" gives "de_DE" and then
  // "de-DE"; anything else keeps the default settings.
  if (!locale || language.size() < 5 || language[2] != '_') {
    if (locale) freelocale(locale);
    return settings;
  }
  settings.localeName = language.substr(0, 2) + "-" + language.substr(3);
  // Each nl_langinfo_l result is copied into a std::string before freelocale, since those strings
  // belong to the locale.
  settings.decimal = nl_langinfo_l(RADIXCHAR, locale);
  settings.thousand = nl_langinfo_l(THOUSEP, locale);
  settings.shortDate = WindowsPicture(nl_langinfo_l(D_FMT, locale));
  settings.timeFormat = WindowsPicture(nl_langinfo_l(T_FMT, locale));
  settings.longDate = LongDate(settings.shortDate);
  freelocale(locale);
  return settings;
}

Machine::Environment Machine::HostEnvironment() {
  Environment environment;
  environment.Variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // Home comes from HOME, or else from the password entry. The login comes from the password
  // entry, or else from USER.
  const passwd* user = getpwuid(getuid());
  environment.home = environment.Variable("HOME");
  if (environment.home.empty() && user) environment.home = user->pw_dir;
  environment.login = user ? user->pw_name : environment.Variable("USER");
  return environment;
}

std::string Machine::ChooseRoot(const Environment& environment) {
  // WINEPREFIX wins. Next comes ~/.wine, but only when its system.reg exists. Otherwise the root
  // is velmora/machine under XDG_DATA_HOME or ~/.local/share.
  if (const std::string prefix = environment.Variable("WINEPREFIX"); !prefix.empty()) {
    return prefix;
  }
  const std::string wine = environment.home + "/.wine";
  std::error_code error;
  if (fs::exists(wine + "/system.reg", error)) return wine;
  std::string data = environment.Variable("XDG_DATA_HOME");
  if (data.empty()) data = environment.home + "/.local/share";
  return data + "/velmora/machine";
}

Machine::Machine(std::string root, std::string login)
    : root_(std::move(root)), login_(std::move(login)) {}

bool Machine::EnsureCreated(const RegionalSettings& regional) const {
  std::error_code error;
  fs::create_directories(root_, error);
  const int fd =
      open((root_ + "/.velmora-create.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Retried only after an interruption. A second process waits here and then finds system.reg
  // already written.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Create runs only when system.reg is missing. Closing the descriptor releases the lock.
  const bool ready = fs::exists(root_ + "/system.reg", error) || Create(regional);
  close(fd);
  return ready;
}

bool Machine::Create(const RegionalSettings& regional) const {
  const fs::path root(root_);
  std::error_code error;
  // Directory errors are ignored here. Only the hive writes below decide the result.
  fs::create_directories(root / "drive_c" / "windows" / "system32", error);
  fs::create_directories(root / "drive_c" / "windows" / "temp", error);
  fs::create_directories(root / "drive_c" / "users" / login_ / "Temp", error);
  fs::create_directories(root / "dosdevices", error);
  // c: points at drive_c relative to dosdevices, and z: points at the host's root directory.
  Link(root / "dosdevices" / "c:", "../drive_c");
  Link(root / "dosdevices" / "z:", "/");
  const uint64_t now = Hive::Now();
  // system.reg last: its presence marks the machine as complete.
  return WriteFileAtomically(root / "userdef.reg", Hive("\\\\User\\\\.Default", now).Serialize()) &&
         WriteFileAtomically(root / "user.reg", UserHive(login_, regional, now).Serialize()) &&
         WriteFileAtomically(root / "system.reg", MachineHive(login_, now).Serialize());
}

}  // namespace velmora
