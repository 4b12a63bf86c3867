/*
 * Turns a file's fixed version words into dotted text. It maps the path to the host, reads the PE
 * version, and splits both 32-bit file-version words into 16-bit parts, high half first.
 */
#include "platform/files/vlmFileInfo.h"

#include <cstdio>

#include "platform/files/PeVersion.h"

namespace velmora {

std::string vlmFileInfo::FileVersion(const std::string& PathName, bool Normalize) const {
  const auto host = paths_.ToHost(PathName);
  if (!host) return {};
  const auto version = PeVersion::ReadFile(paths_.Files(), *host);
  if (!version) return {};
  const unsigned parts[] = {version->fileVersionMS >> 16, version->fileVersionMS & 0xFFFF,
                            version->fileVersionLS >> 16, version->fileVersionLS & 0xFFFF};
  char text[64];
  // With Normalize, words 0x00050002 and 0x0000007B give "0005.0002.0000.0123".
  std::snprintf(text, sizeof text, Normalize ? "%04u.%04u.%04u.%04u" : "%u.%u.%u.%u", parts[0],
                parts[1], parts[2], parts[3]);
  return text;
}

}  // namespace velmora
