/*
 * Formats version-resource facts of a Windows path as text. FileLanguage reads PeVersion directly,
 * FileVersion goes through vlmFileInfo, and OnlyPath cuts a path at its last backslash.
 */
#include "platform/files/modMainFiles.h"

#include <cstdio>

#include "platform/files/PeVersion.h"
#include "platform/files/vlmFileInfo.h"

namespace velmora::modMain {

std::string FileLanguage(const PathMap& paths, const std::string& PathName) {
  const auto host = paths.ToHost(PathName);
  const auto version = host ? PeVersion::ReadFile(paths.Files(), *host) : std::nullopt;
  if (!version) return "No Version Info.";
  // A version without a translation pair gets the second message.
  if (!version->language || !version->codePage) return "VerQueryValue failed.";
  char text[16];
  // Each word is padded to four hex digits: 0x0407 and 0x04E4 give "040704E4". Sixteen bytes hold
  // the 8 digits and the terminator.
  std::snprintf(text, sizeof text, "%04X%04X", *version->language, *version->codePage);
  return text;
}

std::string FileVersion(const PathMap& paths, const std::string& PathName, int flags) {
  const std::string version = vlmFileInfo(paths).FileVersion(PathName, true);
  if (version.empty()) return {};
  return flags == 1 ? "FileVer " + version : version;
}

std::string OnlyPath(const std::string& PathName) {
  const size_t slash = PathName.rfind('\\');
  return slash == std::string::npos ? PathName : PathName.substr(0, slash);
}

}  // namespace velmora::modMain
