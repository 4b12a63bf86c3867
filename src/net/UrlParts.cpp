/*
 * Splits an address by position, without checking it: drop up to the first "//", cut the authority
 * at the next "/", and read a port from the digits after the first ":".
 */
#include "net/UrlParts.h"

namespace velmora {

UrlParts UrlParts::Split(std::string_view url) {
  UrlParts parts;
  if (const size_t slashes = url.find("//"); slashes != std::string_view::npos) {
    parts.hasSlashes = true;
    url.remove_prefix(slashes + 2);
  }
  const size_t slash = url.find('/');
  parts.authority = std::string(url.substr(0, slash));
  if (slash != std::string_view::npos) parts.object = std::string(url.substr(slash + 1));
  const size_t colon = parts.authority.find(':');
  parts.host = parts.authority.substr(0, colon);
  if (colon == std::string::npos) return parts;
  int port = 0;
  // Reading stops once the value passes 65535, so int cannot overflow. "h:99999" then gets no
  // port, and "h:" reads as 0, which also leaves it unset.
  for (size_t at = colon + 1; at < parts.authority.size() && port <= 65535; ++at) {
    const char c = parts.authority[at];
    if (c < '0' || c > '9') break;
    port = port * 10 + (c - '0');
  }
  if (port >= 1 && port <= 65535) parts.port = port;
  return parts;
}

}  // namespace velmora
