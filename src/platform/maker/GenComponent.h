#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/SystemFacts.h"
#include "platform/maker/GenObject.h"
#include "platform/maker/ISignedCreator.h"
#include "platform/registry/Registry.h"

namespace velmora {

// The maker's general component as installed on the machine, in its two editions: the one of
// the article-management product (Karomat) and the one of the other products. It hands out
// its objects only to a creator that answers its challenge.
class GenComponent {
 public:
  enum class Edition { Karomat, Products };

  // The cipher key is the setting GenCryptKey, its built-in value while that is empty.
  GenComponent(Edition edition, Registry& registry, const SystemFacts& facts,
               std::string machineRoot);

  // An object of the kind (2 general, 16 identity, 32 structure, 512 crypt, 2048 registry).
  // Throws VbError for an unknown kind or a creator whose answer is wrong.
  std::unique_ptr<GenObject> CreateGenObject(int32_t kind, ISignedCreator& creator) const;

  Edition GetEdition() const { return edition_; }

 private:
  std::string CryptKey() const;

  Edition edition_;
  Registry& registry_;
  const SystemFacts& facts_;
  std::string machineRoot_;
};

}  // namespace velmora
