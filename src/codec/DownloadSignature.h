#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace velmora {

// The detached Ed25519 signature of a file the maker's server hands out ("<name>.sig"). It
// covers the file's name with its bytes, so a signed program cannot be served under the name
// of another.
class DownloadSignature {
 public:
  static std::optional<Bytes> Sign(std::string_view privateKeyHex, std::string_view name,
                                   std::string_view bytes);
  static bool Verify(std::string_view publicKeyHex, std::string_view name, std::string_view bytes,
                     std::string_view signature);

 private:
  static Bytes Message(std::string_view name, std::string_view bytes);
};

}  // namespace velmora
