/*
 * Reads the machine's Windows version and regional formats from its registry. Dword and Text
 * accept a registry value only when it has the expected type, giving a number or a string and
 * falling back otherwise. Version first checks a per-user override against a fixed table of known
 * Windows versions. Only when that fails does it assemble the record from the CurrentVersion key.
 */
#include "platform/machine/MachineSettings.h"

#include <map>
#include <optional>

#include "base/TextCompare.h"
#include "platform/registry/RegistryData.h"

namespace velmora {
namespace {

constexpr const char* kCurrentVersion = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// The versions Wine's configuration can name, as those Windows report themselves.
const std::map<std::string, WindowsVersion>& WineVersions() {
  // Keys are lower case because Version looks them up after folding the stored name's case; each
  // entry holds platform, major, minor, build and service pack.
  static const std::map<std::string, WindowsVersion> versions = {
      {"win11", {2, 10, 0, 22000, ""}},
      {"win10", {2, 10, 0, 19045, ""}},
      {"win81", {2, 6, 3, 9600, ""}},
      {"win8", {2, 6, 2, 9200, ""}},
      {"win2008r2", {2, 6, 1, 7601, "Service Pack 1"}},
      {"win7", {2, 6, 1, 7601, "Service Pack 1"}},
      {"win2008", {2, 6, 0, 6002, "Service Pack 2"}},
      {"vista", {2, 6, 0, 6002, "Service Pack 2"}},
      {"win2003", {2, 5, 2, 3790, "Service Pack 2"}},
      {"winxp64", {2, 5, 2, 3790, "Service Pack 2"}},
      {"winxp", {2, 5, 1, 2600, "Service Pack 3"}},
      {"win2k", {2, 5, 0, 2195, "Service Pack 4"}},
      {"nt40", {2, 4, 0, 1381, "Service Pack 6a"}},
      {"winme", {1, 4, 90, 3000, " "}},
      {"win98", {1, 4, 10, 2222, " A "}},
      {"win95", {1, 4, 0, 950, ""}},
  };
  return versions;
}

// Reads leading decimal digits and stops at the first other character: "6.3" gives 6, "22000"
// gives 22000, and "" or "x1" give 0.
uint32_t Number(const std::string& text) {
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

}  // namespace

std::optional<uint32_t> MachineSettings::Dword(Registry& registry, int32_t root,
                                               const std::string& path, const std::string& name) {
  uint32_t type = 0;
  Bytes data;
  // Type 4 is REG_DWORD; a value of that type that is not exactly four bytes is also treated as
  // missing.
  if (registry.QueryValue(root, path, name, type, data) != 0 || type != 4 || data.size() != 4) {
    return {};
  }
  return static_cast<uint32_t>(RegistryData::NumberOf(data, 4));
}

std::string MachineSettings::Text(Registry& registry, int32_t root, const std::string& path,
                                  const std::string& name, const std::string& fallback) {
  uint32_t type = 0;
  Bytes data;
  // Types 1 and 2 are REG_SZ and REG_EXPAND_SZ; a stored but empty string comes back empty, not as
  // fallback.
  if (registry.QueryValue(root, path, name, type, data) != 0 || (type != 1 && type != 2)) {
    return fallback;
  }
  std::string text = RegistryData::Text(data);
  return text;
}

WindowsVersion MachineSettings::Version(Registry& registry) {
  // Case is folded first, so "WinXP" matches "winxp"; a missing override matches no key and the
  // registry's own version is used.
  const std::string wine = FoldCase(Text(registry, hkey::CurrentUser, "Software\\Wine", "Version"));
  if (const auto found = WineVersions().find(wine); found != WineVersions().end()) {
    return found->second;
  }
  // platformId keeps its default 2 here, so a version read from CurrentVersion is always reported
  // as the NT family.
  WindowsVersion version;
  const std::string current = Text(registry, hkey::LocalMachine, kCurrentVersion, "CurrentVersion");
  const size_t dot = current.find('.');
  // The DWORD wins when present; otherwise the text "6.3" gives major 6 and, below, minor 3, and a
  // text without a dot gives minor 0.
  version.major = Dword(registry, hkey::LocalMachine, kCurrentVersion, "CurrentMajorVersionNumber")
                      .value_or(Number(current));
  version.minor = Dword(registry, hkey::LocalMachine, kCurrentVersion, "CurrentMinorVersionNumber")
                      .value_or(dot == std::string::npos ? 0 : Number(current.substr(dot + 1)));
  // A missing build number or service pack gives 0 and "".
  version.build = Number(Text(registry, hkey::LocalMachine, kCurrentVersion, "CurrentBuildNumber"));
  version.servicePack = Text(registry, hkey::LocalMachine, kCurrentVersion, "CSDVersion");
  return version;
}

RegionalSettings MachineSettings::Regional(Registry& registry) {
  constexpr const char* kInternational = "Control Panel\\International";
  RegionalSettings settings;
  // Each field's current value is passed as the fallback, so a missing value keeps
  // RegionalSettings' default, while a present one, even empty, replaces it.
  const auto read = [&](const char* name, std::string& field) {
    field = Text(registry, hkey::CurrentUser, kInternational, name, field);
  };
  read("LocaleName", settings.localeName);
  read("sDecimal", settings.decimal);
  read("sThousand", settings.thousand);
  read("sShortDate", settings.shortDate);
  read("sLongDate", settings.longDate);
  read("sTimeFormat", settings.timeFormat);
  return settings;
}

}  // namespace velmora
