#include "base/SecretMask.h"

namespace velmora {
namespace {

// Where an address ends inside a longer text.
constexpr std::string_view kAddressEnd = " \t\r\n;,\"'<>";
// Where its authority (user, password, host) ends.
constexpr std::string_view kAuthorityEnd = "/?#";

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A proxy entry is nothing but user information and a host: everything before its last "@" is
// the login, whatever characters the password holds ("#", "/", "?" too).
std::string UserInformation(std::string_view entry) {
  const size_t at = entry.rfind('@');
  if (at == std::string_view::npos) return std::string(entry);
  const size_t colon = entry.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(entry);
  return std::string(entry.substr(0, colon + 1)) + SecretMask::kMask +
         std::string(entry.substr(at));
}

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
    const std::string_view entry = list.substr(done, end - done);
    // "http=host" names the protocol first: a word of letters; a "=" in a password does not.
    const size_t equals = entry.find('=');
    size_t start = 0;
    if (equals != std::string_view::npos && equals > 0 &&
        entry.substr(0, equals).find_first_not_of(kLetters) == std::string_view::npos) {
      start = equals + 1;
    }
    if (const size_t scheme = entry.find("://", start);
        scheme != std::string_view::npos &&
        entry.substr(start, scheme - start).find_first_not_of(kLetters) == std::string_view::npos) {
      start = scheme + 3;
    }
    masked += entry.substr(0, start);
    masked += UserInformation(entry.substr(start));
    if (end < list.size()) masked += list[end];
    done = end + 1;
  }
  return masked;
}

}  // namespace velmora
