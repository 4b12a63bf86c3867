/*
 * Builds a folder laid out like a Wine prefix. Prepare decides whether the root is complete, may
 * be made, or must be created under a lock. Create lays out folders, drive links, one placeholder
 * server file per class, and three registry hives. The hives are assembled in memory through
 * KeyAt, which walks a backslash path key by key, and are then serialized.
 * RegionalSettings::FromLocale turns a host locale's strftime pictures into Windows pictures.
 * system.reg is written last, so its existence is what Prepare and ChooseRoot take as a complete
 * machine.
 */
#include "platform/machine/Machine.h"

#include <algorithm>
#include <cerrno>

#include "codec/CodePage.h"
#include "platform/registry/Hive.h"
#include "platform/registry/RegistryData.h"

namespace velmora {
namespace {

// Shorthands for the two registry data encodings the hives below use.
Bytes Sz(const std::string& text) {
  return RegistryData::String(text);
}

Bytes Dword(uint32_t value) {
  return RegistryData::Dword(value);
}

HiveKey& KeyAt(Hive& hive, std::u16string_view path, uint64_t now) {
  HiveKey* key = &hive.Root();
  size_t start = 0;
  // Splits at each backslash and calls Add per component. "A\\B" gives "A" then "B", and an empty
  // path returns the root. A trailing backslash adds nothing, since start then equals the size. A
  // doubled one passes an empty component to Add.
  while (start < path.size()) {
    size_t stop = path.find(u'\\', start);
    if (stop == std::u16string_view::npos) stop = path.size();
    key = &key->Add(path.substr(start, stop - start));
    // Every key on the path is stamped, not only the last.
    key->modified = now;
    start = stop + 1;
  }
  return *key;
}

Hive MachineHive(const std::string& login, const std::vector<ClassRegistration>& classes,
                 uint64_t now) {
  Hive hive("\\\\Machine", now);
  // These values present Windows 10 Pro, build 19045, to programs that read the registry.
  // RegisteredOwner is the host login.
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
  HiveKey& link = KeyAt(hive, u"System\\CurrentControlSet", now);
  // CurrentControlSet is marked as a link. Its target path is stored as UTF-16LE link data naming
  // ControlSet001.
  link.isLink = true;
  link.SetValue(u"SymbolicLinkValue", regType::Link,
                CodePage::Utf8ToUtf16Le("\\Registry\\Machine\\System\\ControlSet001"));
  for (const ClassRegistration& entry : classes) {
    const std::u16string classes = u"Software\\Classes\\";
    // Both the ProgID and the versioned ProgID get a name and a CLSID subkey; only the ProgID gets
    // CurVer. For example, "X.Y" with current version "X.Y.1" gives Classes\X.Y, X.Y\CLSID,
    // X.Y\CurVer = "X.Y.1", X.Y.1 and X.Y.1\CLSID.
    for (const std::string& progId : {entry.progId, entry.currentVersion}) {
      const std::u16string key = classes + CodePage::Utf8ToUtf16(progId);
      KeyAt(hive, key, now).SetValue(u"", regType::Sz, Sz(entry.name));
      KeyAt(hive, key + u"\\CLSID", now).SetValue(u"", regType::Sz, Sz(entry.classId));
    }
    KeyAt(hive, classes + CodePage::Utf8ToUtf16(entry.progId) + u"\\CurVer", now)
        .SetValue(u"", regType::Sz, Sz(entry.currentVersion));
    const std::u16string classKey = classes + u"CLSID\\" + CodePage::Utf8ToUtf16(entry.classId);
    KeyAt(hive, classKey, now).SetValue(u"", regType::Sz, Sz(entry.name));
    KeyAt(hive, classKey + u"\\InprocServer32", now)
        .SetValue(u"", regType::Sz, Sz("C:\\" + entry.server));
  }
  return hive;
}

Hive UserHive(const std::string& login, const RegionalSettings& regional, uint64_t now) {
  Hive hive(std::string("\\\\User\\\\") + Machine::kUserSid, now);
  HiveKey& environment = KeyAt(hive, u"Environment", now);
  // TEMP and TMP name the per-login folder that Create makes on disk under drive_c/users.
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

void Link(HostFileSystem& files, const std::string& link, const std::string& target) {
  // A link is made only where LinkTarget finds none. An existing link is kept, whatever it points
  // to.
  if (!files.LinkTarget(link)) files.MakeLink(target, link);
}

// A strftime picture as a Windows date picture ("%d.%m.%Y" is "dd.MM.yyyy").
std::string WindowsPicture(std::string_view format) {
  std::string picture;
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' that ends the text is copied as it is.
    if (format[i] != '%' || i + 1 == format.size()) {
      picture += format[i];
      continue;
    }
    // An unknown conversion is dropped together with its '%'. For example "%d/%m/%Y" gives
    // "dd/MM/yyyy", and "%a %d" gives " dd".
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

std::string LongDate(const std::string& shortDate) {
  // Chosen by the short picture's first letter. "dd.MM.yyyy" gives "dddd, d. MMMM yyyy" and
  // "dd/MM/yyyy" gives "dddd, d MMMM yyyy". "yyyy-MM-dd" gives "yyyy MMMM d, dddd", and anything
  // else the US order.
  if (shortDate.starts_with("d")) {
    return shortDate.find('.') != std::string::npos ? "dddd, d. MMMM yyyy" : "dddd, d MMMM yyyy";
  }
  if (shortDate.starts_with("y")) return "yyyy MMMM d, dddd";
  return "dddd, MMMM d, yyyy";
}

}  // namespace

RegionalSettings RegionalSettings::FromLocale(const std::string& name,
                                              const LocaleFormats& formats) {
  RegionalSettings settings;
  // The codeset and modifier are cut: "de_DE.UTF-8" gives "de_DE", and "sr_RS@latin" gives
  // "sr_RS".
  const std::string language = name.substr(0, name.find_first_of(".@"));
  // Names not shaped like two letters, '_' and a region, such as "C" or "ast_ES", keep every
  // default, formats included.
  if (language.size() < 5 || language[2] != '_') return settings;
  // "de_DE" becomes "de-DE".
  settings.localeName = language.substr(0, 2) + "-" + language.substr(3);
  settings.decimal = formats.radix;
  settings.thousand = formats.thousands;
  settings.shortDate = WindowsPicture(formats.date);
  settings.timeFormat = WindowsPicture(formats.time);
  // Derived from the converted short date, so it keeps the same order of day, month and year.
  settings.longDate = LongDate(settings.shortDate);
  return settings;
}

std::string Machine::ChooseRoot(const Environment& environment, HostFileSystem& files) {
  // A set WINEPREFIX wins even when that folder does not exist; Prepare deals with it later.
  if (const std::string prefix = environment.Variable("WINEPREFIX"); !prefix.empty()) {
    return prefix;
  }
  const std::string wine = environment.home + "/.wine";
  // ~/.wine is taken only if something exists at system.reg. A ~/.wine without it falls through to
  // the default.
  if (files.KindOf(wine + "/system.reg") != HostFileSystem::Kind::Missing) return wine;
  std::string data = environment.Variable("XDG_DATA_HOME");
  // Home /home/a with no XDG_DATA_HOME gives /home/a/.local/share/velmora/machine.
  if (data.empty()) data = environment.home + "/.local/share";
  return data + "/velmora/machine";
}

Machine::Machine(std::string root, std::string login, HostFileSystem& files)
    : root_(std::move(root)), login_(std::move(login)), files_(files) {}

int Machine::Prepare(const RegionalSettings& regional,
                     const std::vector<ClassRegistration>& classes, bool mayMakeRoot) const {
  const auto complete = [this] {
    return files_.KindOf(root_ + "/system.reg") != HostFileSystem::Kind::Missing;
  };
  // A complete machine needs no lock: one that only this user may not write is still read.
  if (complete()) return 0;
  // Any root that is neither missing nor a folder, such as a regular file, gives ENOTDIR.
  switch (files_.KindOf(root_)) {
    case HostFileSystem::Kind::Missing:
      if (!mayMakeRoot) return ENOENT;
      if (const int error = files_.MakeFolders(root_)) return error;
      break;
    case HostFileSystem::Kind::Folder:
      break;
    default:
      return ENOTDIR;
  }
  int error = 0;
  // The lock file lives in the root, which is why the root is made first. Creation happens only
  // while this lock is held.
  const auto lock = files_.TakeLock(root_ + "/.velmora-create.lock", &error);
  // A failure that left no error number is reported as EIO.
  if (!lock) return error != 0 ? error : EIO;
  // Checked again under the lock: another process may have completed the machine between the first
  // check and taking the lock.
  return complete() ? 0 : Create(regional, classes);
}

int Machine::Create(const RegionalSettings& regional,
                    const std::vector<ClassRegistration>& classes) const {
  // These MakeFolders results are not checked. Only the file writes below set error.
  for (const std::string folder :
       {"/drive_c/windows/system32", "/drive_c/windows/temp", "/dosdevices"}) {
    files_.MakeFolders(root_ + folder);
  }
  files_.MakeFolders(root_ + "/drive_c/users/" + login_ + "/Temp");
  // c: is relative to dosdevices; z: points at the host's root.
  Link(files_, root_ + "/dosdevices/c:", "../drive_c");
  Link(files_, root_ + "/dosdevices/z:", "/");
  const uint64_t now = Hive::Now();
  // A hive that is there already (a prefix with its own user.reg) is kept as it is; system.reg
  // comes last: its presence marks the machine as complete.
  const auto add = [this](const std::string& file, const std::string& text) {
    const int result = files_.CreateOnce(root_ + "/" + file, text);
    // An existing file counts as success. A rerun after a partial creation therefore adds only
    // what is missing.
    return result == EEXIST ? 0 : result;
  };
  int error = 0;
  // The file that serves the classes: the data access objects are this program's own, so the
  // file only stands for them where COM looks.
  for (const ClassRegistration& entry : classes) {
    // Server "windows\\system32\\x.dll" becomes drive_c/windows/system32/x.dll. Its folder
    // drive_c/windows/system32 is made first.
    std::string server = "drive_c/" + entry.server;
    std::replace(server.begin(), server.end(), '\\', '/');
    // Once error is set, every later step is skipped, although the loop still runs.
    if (error == 0) error = files_.MakeFolders(root_ + "/" + server.substr(0, server.rfind('/')));
    if (error == 0) error = add(server, "MZ VelmoraST data access objects\r\n");
  }
  if (error == 0) error = add("userdef.reg", Hive("\\\\User\\\\.Default", now).Serialize());
  if (error == 0) error = add("user.reg", UserHive(login_, regional, now).Serialize());
  // Written only after every other file succeeded, so a failed creation never looks complete.
  if (error == 0) error = add("system.reg", MachineHive(login_, classes, now).Serialize());
  return error;
}

}  // namespace velmora
