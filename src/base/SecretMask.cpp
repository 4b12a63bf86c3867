#include "base/SecretMask.h"

namespace velmora {
namespace {

// Where an address ends inside a longer text.
constexpr std::string_view kAddressEnd = " \t\r\n;,\"'<>";
// Where its authority (user, password, host) ends.
constexpr std::string_view kAuthorityEnd = "/?#";

}  // namespace

std::string SecretMask::Address(std::string_view address) {
  const size_t authorityEnd = address.find_first_of(kAuthorityEnd);
  const std::string_view authority = address.substr(0, authorityEnd);
  const size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(address);
  const size_t colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(address);
  return std::string(address.substr(0, colon + 1)) + kMask + std::string(address.substr(at));
}

std::string SecretMask::Urls(std::string_view text) {
  std::string masked;
  size_t done = 0;
  for (size_t scheme = text.find("://"); scheme != std::string_view::npos;
       scheme = text.find("://", done)) {
    const size_t start = scheme + 3;
    size_t end = text.find_first_of(kAddressEnd, start);
    if (end == std::string_view::npos) end = text.size();
    masked += text.substr(done, start - done);
    masked += Address(text.substr(start, end - start));
    done = end;
  }
  masked += text.substr(done);
  return masked;
}

std::string SecretMask::ProxyList(std::string_view list) {
  std::string masked;
  size_t done = 0;
  while (done < list.size()) {
    size_t end = list.find_first_of("; \t", done);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(done, end - done);
    const size_t equals = entry.find('=');
    const size_t scheme = entry.find("://");
    // "http=host" names the protocol first; a "=" inside an address's path does not.
    size_t start = 0;
    if (equals != std::string_view::npos && (scheme == std::string_view::npos || equals < scheme)) {
      start = equals + 1;
    }
    if (scheme != std::string_view::npos && scheme >= start) start = scheme + 3;
    masked += entry.substr(0, start);
    masked += Address(entry.substr(start));
    if (end < list.size()) masked += list[end];
    done = end + 1;
  }
  return masked;
}

}  // namespace velmora
