/*
 * Builds the share list from two sources and manages user shares through HostSamba. List, Add and
 * Delete first check that Samba's user-share tool is installed. Parse turns the user-share listing
 * and the smb.conf text into ShareInfo records, mapping host folders to Windows paths through
 * PathMap; Add maps the other way before asking Samba. The modMain helpers pick the local shares
 * for a server name and cut texts at a null.
 */
#include "platform/host/Shares.h"

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "platform/host/IniFile.h"

namespace velmora {

bool Shares::SambaInstalled() const {
  return samba_.Installed();
}

int32_t Shares::TypeOf(const std::string& name, bool printable) {
  int32_t type = printable ? kPrintQueue : kDisk;
  // For example "C$" on disk gives 0 | 0x80000000, the sign bit set.
  if (name.ends_with("$")) type |= kSpecial;
  return type;
}

std::vector<ShareInfo> Shares::List() const {
  if (!SambaInstalled()) return {};
  return Parse(samba_.UserShares().value_or(""), settings_.Text(HostSettingsFiles::Which::Samba),
               paths_);
}

std::vector<ShareInfo> Shares::Parse(const std::string& userShares, const std::string& settings,
                                     const PathMap& paths) {
  std::vector<ShareInfo> shares;
  const auto add = [&](const std::string& name, const std::string& path, const std::string& remark,
                       int32_t type) {
    ShareInfo share;
    share.NetName = name;
    share.ShareType = type;
    share.Remark = remark;
    // A folder that PathMap cannot map also becomes "", and the share stays listed.
    share.Path = path.empty() ? "" : paths.ToWindows(path).value_or("");
    shares.push_back(share);
  };
  const IniFile listed = IniFile::FromText(userShares);
  for (const auto& section : listed.Sections()) {
    add(section.name, IniFile::Value(section.settings, "path"),
        IniFile::Value(section.settings, "comment"), TypeOf(section.name, false));
  }
  const IniFile config = IniFile::FromText(settings);
  bool served = false;
  for (const auto& section : config.Sections()) {
    const std::string folded = FoldCase(section.name);
    const std::string path = IniFile::Value(section.settings, "path");
    // Set before the skip below, so a [global] section alone is enough for IPC$ to be listed.
    served = served || folded == "global";
    // [homes] and [printers] are templates for shares made on demand, not shares.
    if (folded == "global" || folded == "homes" || folded == "printers" || path.empty()) continue;
    const std::string printable = FoldCase(IniFile::Value(section.settings, "printable"));
    add(section.name, path, IniFile::Value(section.settings, "comment"),
        TypeOf(section.name, printable == "yes" || printable == "true" || printable == "1"));
  }
  // Samba serves the inter-process share of every server it runs.
  if (served) add("IPC$", "", "IPC Service", kIpc | kSpecial);
  return shares;
}

int32_t Shares::Add(const std::string& name, const std::string& windowsPath,
                    const std::string& remark) const {
  if (!SambaInstalled()) return kServerNotStarted;
  const auto host = paths_.ToHost(windowsPath);
  // A Windows path that names no host folder fails before Samba is asked.
  if (!host) return kCannotCreate;
  // Everyone full access, as a share made by the platform's call allows.
  return samba_.AddUserShare(name, *host, remark) ? 0 : kCannotCreate;
}

int32_t Shares::Delete(const std::string& name) const {
  if (!SambaInstalled()) return kServerNotStarted;
  // Any failure of the tool is reported as kNotFound.
  return samba_.DeleteUserShare(name) ? 0 : kNotFound;
}

namespace modMain {

int32_t EnumShares(const Shares& source, std::vector<ShareInfo>& list,
                   const std::string& ServerName, const std::string& computerName) {
  std::string name = ServerName;
  while (name.starts_with("\\")) name.erase(0, 1);
  const bool local =
      name.empty() || name == "." || CompareText(name, computerName, TextCompareMode) == 0;
  // A remote computer gets an empty list and a count of 0.
  list = local ? source.List() : std::vector<ShareInfo>();
  return static_cast<int32_t>(list.size());
}

std::string TrimNull(const std::string& Text) {
  const size_t null = Text.find('\0');
  // With a null, the part before it is kept untrimmed: "ab \0x" gives "ab ".
  return null == std::string::npos ? std::string(Trim(Text)) : Text.substr(0, null);
}

}  // namespace modMain

}  // namespace velmora
