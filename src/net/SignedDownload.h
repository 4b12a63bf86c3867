#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/Bytes.h"
#include "net/vlmHTTP.h"

namespace velmora {

// Programs from the maker's "/downloads/" folder, handed out only when their detached
// signature ("<name>.sig", over the name and the bytes) verifies against the trusted key.
class SignedDownload {
 public:
  struct Result {
    std::optional<Bytes> program;  // nothing unless the signature verified
    std::string problem;           // why not, in words for the user
    // The download itself failed: no answer, or an empty body. Only then may the user's
    // browser try the same address.
    bool downloadFailed = false;
  };

  // `serviceServer` as the tool's settings give it; `name` a plain file name. The signature
  // comes first; `beforeProgram` runs before the program's own request (to count its bytes
  // alone).
  static Result Fetch(vlmHTTP& http, const std::string& serviceServer, const std::string& name,
                      const std::string& publicKeyHex,
                      const std::function<void()>& beforeProgram = {});
  static std::string Url(const std::string& serviceServer, const std::string& name) {
    return serviceServer + "/downloads/" + name;
  }

 private:
  struct Answer {
    Bytes body;
    int32_t status = 0;
  };
  static Answer Get(vlmHTTP& http, const std::string& url);
};

}  // namespace velmora
