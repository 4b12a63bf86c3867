/*
 * Hands out the general component's objects. Each request first sends the creator a fresh random
 * challenge and compares the creator's answer with privIdentify's. Only then is the object of the
 * requested kind built: the identity object gets the host facts and machine root, and the crypt
 * object gets the cipher key read from the registry.
 */
#include "platform/maker/GenComponent.h"

#include "base/VbError.h"
#include "platform/maker/GenCrypt.h"
#include "platform/maker/GenIdentity.h"
#include "platform/maker/GenStructure.h"
#include "platform/maker/modVLMSecurity.h"
#include "platform/registry/vlmRegistry.h"

namespace velmora {
namespace {

constexpr int32_t kRefused = 70;  // "Permission denied"
// Error number thrown for any kind outside the five known ones, for example 4.
constexpr int32_t kUnknownKind = 5;

}  // namespace

GenComponent::GenComponent(Edition edition, Registry& registry, const SystemFacts& facts,
                           std::string machineRoot)
    : edition_(edition), registry_(registry), facts_(facts), machineRoot_(std::move(machineRoot)) {}

// Reads GenCryptKey under the local machine key without write-back. An empty result falls back to
// the built-in key, so the crypt object never gets an empty key.
std::string GenComponent::CryptKey() const {
  vlmRegistry registry(registry_);
  vlmRegistry::Args args;
  args.KeyPath = "Software\\Velmora\\VelmoraST";
  args.MainKey = hkey::LocalMachine;
  args.WriteBack = 0;
  const std::string key = registry.Value("GenCryptKey", "", args);
  // Assembled here so that the built-in key is written nowhere whole.
  return key.empty() ? std::string("VlmGen") + "-" + "Key" + "-" + "2007" : key;
}

std::unique_ptr<GenObject> GenComponent::CreateGenObject(int32_t kind,
                                                         ISignedCreator& creator) const {
  // A new challenge of 16 digits on every call, so each answer depends on that call's challenge.
  const std::string challenge = modVLMSecurity::RandomHex(16);
  std::string answer = challenge;
  // The creator rewrites the string in place. The check runs before any object is built, so a
  // refused creator gets nothing.
  creator.Identify(answer);
  if (answer != modVLMSecurity::privIdentify(challenge)) {
    throw VbError(kRefused, "Permission denied", "qdxGen.CreateGenObject");
  }
  // General and registry objects are plain GenObjects that carry only their kind.
  switch (kind) {
    case GenObject::kGeneral:
    case GenObject::kRegistry:
      return std::make_unique<GenObject>(kind);
    case GenObject::kIdentity:
      return std::make_unique<GenIdentity>(facts_, machineRoot_);
    case GenObject::kStructure:
      return std::make_unique<GenStructure>();
    case GenObject::kCrypt:
      return std::make_unique<GenCrypt>(CryptKey());
    default:
      throw VbError(kUnknownKind, "Invalid procedure call or argument", "qdxGen.CreateGenObject");
  }
}

}  // namespace velmora
