#pragma once

#include <string>

#include "platform/files/HostFileSystem.h"
#include "platform/host/SystemFacts.h"
#include "platform/maker/GenObject.h"

namespace velmora {

// The computer ID: 9 characters, the same for this machine on this host every time. It comes
// from the host's identity and the machine root; a host without an identity gets a random one,
// made once and kept in the machine root.
class GenIdentity : public GenObject {
 public:
  GenIdentity(const SystemFacts& facts, std::string machineRoot,
              HostFileSystem& files = HostFileSystem::Host())
      : GenObject(kIdentity), facts_(facts), machineRoot_(std::move(machineRoot)), files_(files) {}

  std::string GetComputerID(bool = true) const;

 private:
  std::string HostIdentity() const;

  const SystemFacts& facts_;
  std::string machineRoot_;
  HostFileSystem& files_;
};

}  // namespace velmora
