/*
 * Reads one of the host's settings files from the path configured for it. Any failure gives empty
 * text.
 */
#include "platform/linux/LinuxSettingsFiles.h"

#include "platform/linux/HostFiles.h"

namespace velmora {

std::string LinuxSettingsFiles::Text(Which file) const {
  const std::string& path = file == Which::Samba      ? paths_.samba
                            : file == Which::Kerberos ? paths_.kerberos
                                                      : paths_.sssd;
  Bytes text;
  // An empty path or any nonzero result from Read gives "", so a missing file and an empty one
  // look the same.
  if (path.empty() || HostFiles::Read(path, text, kMaxBytes) != 0) return "";
  return text;
}

}  // namespace velmora
