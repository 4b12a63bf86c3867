#include "platform/maker/GenIdentity.h"

#include "codec/vlmHashMD5API.h"
#include "platform/maker/modVLMSecurity.h"

namespace velmora {
namespace {

constexpr const char* kAlphabet = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I, no O
constexpr size_t kIdLength = 9;

}  // namespace

std::string GenIdentity::HostIdentity() const {
  const std::string host = facts_.MachineIdentity();
  if (!host.empty()) return host;
  const std::string kept = machineRoot_ + "/.velmora-identity";
  // The first to make it wins; everyone reads what is kept.
  files_.CreateOnce(kept, modVLMSecurity::RandomHex(32));
  Bytes identity;
  if (files_.Read(kept, identity, 64) != 0) return "";
  return identity;
}

std::string GenIdentity::GetComputerID(bool) const {
  const std::string digest = vlmHashMD5API().HashBA(HostIdentity() + "|" + machineRoot_);
  std::string id;
  for (size_t i = 0; i < kIdLength; ++i) {
    id += kAlphabet[static_cast<unsigned char>(digest[i]) % 34];
  }
  return id;
}

}  // namespace velmora
