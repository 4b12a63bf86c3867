/*
 * Declares the Linux SystemFacts with one override per base method. Host name, identity and user
 * name come back as text. Memory and free space are optional when they cannot be read.
 */
#pragma once

#include "platform/host/SystemFacts.h"

namespace velmora {

// gethostname, getpwuid, /proc/meminfo and /proc/self/status, statvfs.
class LinuxSystemFacts : public SystemFacts {
 public:
  std::string HostName() const override;
  std::string MachineIdentity() const override;
  std::string UserName() const override;
  std::optional<MemoryFacts> Memory() const override;
  std::optional<uint64_t> FreeBytes(const std::string& hostPath) const override;
};

}  // namespace velmora
