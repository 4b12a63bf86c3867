#pragma once

#include <optional>
#include <string>

#include "base/Bytes.h"
#include "net/vlmHTTP.h"

namespace velmora {

// Programs from the maker's "/downloads/" folder, handed out only when their detached
// Ed25519 signature ("<name>.sig") verifies against the trusted public key.
class SignedDownload {
 public:
  struct Result {
    std::optional<Bytes> program;  // nothing unless the signature verified
    std::string problem;           // why not, in words for the user
  };

  // `serviceServer` as the tool's settings give it; `name` a plain file name.
  static Result Fetch(vlmHTTP& http, const std::string& serviceServer, const std::string& name,
                      const std::string& publicKeyHex);

 private:
  static std::optional<Bytes> Get(vlmHTTP& http, const std::string& url);
};

}  // namespace velmora
