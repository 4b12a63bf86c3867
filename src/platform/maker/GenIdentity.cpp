#include "platform/maker/GenIdentity.h"

#include <random>

#include "codec/vlmHashMD5API.h"
#include "platform/files/HostFiles.h"

namespace velmora {
namespace {

constexpr const char* kAlphabet = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I, no O
constexpr size_t kIdLength = 9;

std::string RandomIdentity() {
  std::random_device source;
  std::string identity;
  for (int i = 0; i < 32; ++i) identity += "0123456789abcdef"[source() % 16];
  return identity;
}

}  // namespace

std::string GenIdentity::HostIdentity() const {
  const std::string host = facts_.MachineIdentity();
  if (!host.empty()) return host;
  const std::string kept = machineRoot_ + "/.velmora-identity";
  // The first to make it wins; everyone reads what is kept.
  HostFiles::CreateOnce(kept, RandomIdentity());
  Bytes identity;
  if (HostFiles::Read(kept, identity, 64) != 0) return "";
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
