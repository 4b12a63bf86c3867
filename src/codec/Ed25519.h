#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace velmora {

// Ed25519 signatures (libcrypto): a key pair as 32-byte raw keys, written as 64 hex digits.
class Ed25519 {
 public:
  struct KeyPair {
    std::string privateKeyHex;
    std::string publicKeyHex;
  };

  static std::optional<KeyPair> Generate();
  // The 64-byte detached signature; nothing for a malformed key.
  static std::optional<Bytes> Sign(std::string_view privateKeyHex, std::string_view data);
  static bool Verify(std::string_view publicKeyHex, std::string_view data,
                     std::string_view signature);
};

}  // namespace velmora
