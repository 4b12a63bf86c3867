#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// An address split as the tool reads addresses everywhere: what comes before the first "//"
// (the scheme) is dropped, the authority runs to the next "/", a port follows its first ":".
struct UrlParts {
  bool hasSlashes = false;  // the text had a "//"
  std::string authority;    // host and port as written
  std::string host;
  std::optional<int> port;  // the digits after ":" when they make 1 to 65535
  std::string object;       // what follows the authority's "/", without it

  static UrlParts Split(std::string_view url);
};

}  // namespace velmora
