#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/HostFileSystem.h"
#include "platform/registry/WineRegistry.h"

namespace velmora {

// The regional formats a new machine takes over from the host's locale.
struct RegionalSettings {
  std::string localeName = "en-US";
  std::string decimal = ".";
  std::string thousand = ",";
  std::string shortDate = "M/d/yyyy";
  std::string longDate = "dddd, MMMM d, yyyy";
  std::string timeFormat = "h:mm:ss tt";

  // Read from the host's locale (LC_ALL, LC_TIME, LANG); the defaults above when the host has
  // none installed.
  static RegionalSettings FromHost();

  // What a locale says of numbers and dates (strftime pictures for the date and time).
  struct LocaleFormats {
    std::string radix;
    std::string thousands;
    std::string date;
    std::string time;
  };
  // From a locale name ("de_DE.UTF-8") and its formats; the defaults when the name is none.
  static RegionalSettings FromLocale(const std::string& name, const LocaleFormats& formats);
};

// A class the machine registers by its ProgID under HKEY_CLASSES_ROOT: the ProgID's key with
// its name, "CurVer" and "CLSID", the versioned ProgID's key, and the class ID's key naming the
// file that serves it ("InprocServer32"), which the machine holds: what COM needs to create it.
struct ClassRegistration {
  std::string progId;
  std::string currentVersion;
  std::string name;
  std::string classId;  // "{…}"
  std::string server;   // below C:, with "\\" ("windows\\system32\\x.dll")
};

// The machine root: a folder laid out like a Wine prefix that holds the Windows side of the
// machine (registry hives, drive letters, the C: drive).
class Machine {
 public:
  // The user's key under HKEY_USERS, as Wine names it.
  static constexpr const char* kUserSid = WineRegistry::kUserSid;

  // What the root is chosen from; tests pass their own.
  struct Environment {
    std::function<std::string(const char*)> Variable;  // empty when unset
    std::string home;
    std::string login;
  };
  static Environment HostEnvironment();

  // $WINEPREFIX, else ~/.wine when it holds system.reg, else the tool's own default machine
  // under ${XDG_DATA_HOME:-~/.local/share}/velmora/machine.
  static std::string ChooseRoot(const Environment& environment,
                                HostFileSystem& files = HostFileSystem::Host());

  Machine(std::string root, std::string login, HostFileSystem& files = HostFileSystem::Host());

  const std::string& Root() const { return root_; }

  // Makes the machine ready to use. A machine whose system.reg is there is taken as it is, also
  // where this user may not write it. A root folder without one is completed into a fresh
  // machine: hives, drives C: and Z:, the Windows and user folders, Windows version and regional
  // settings, with the classes registered. A root folder that does not exist is made only with
  // `mayMakeRoot` (the tool's own default machine, a new demo machine): a root someone named
  // and mistyped must not silently become an empty machine. Safe to call again and from
  // several processes at once: the machine is created once. 0, or the host's error number of
  // the step that failed (ENOENT for a missing root that may not be made).
  int Prepare(const RegionalSettings& regional, const std::vector<ClassRegistration>& classes,
              bool mayMakeRoot) const;
  // Prepare with the root made when missing; false on any failure.
  bool EnsureCreated(const RegionalSettings& regional,
                     const std::vector<ClassRegistration>& classes = {}) const {
    return Prepare(regional, classes, true) == 0;
  }
  // Whether the environment names the machine itself (WINEPREFIX) instead of leaving the
  // choice to the tool.
  static bool Named(const Environment& environment) {
    return !environment.Variable("WINEPREFIX").empty();
  }

 private:
  int Create(const RegionalSettings& regional, const std::vector<ClassRegistration>& classes) const;

  std::string root_;
  std::string login_;
  HostFileSystem& files_;
};

}  // namespace velmora
