#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Passwords written into addresses ("http://user:secret@host:8080") never reach a report, a
// post or a log: the password part becomes "***", the rest stays as it was.
class SecretMask {
 public:
  static constexpr const char* kMask = "***";

  // Every address with a scheme in the text ("scheme://user:password@host...").
  static std::string Urls(std::string_view text);
  // A proxy setting: entries separated by ";" or blanks, each "protocol=address" or an
  // address, with or without a scheme ("user:password@host:port").
  static std::string ProxyList(std::string_view list);

 private:
  // The address's user part up to its last "@", password masked; the address when it has none.
  static std::string Address(std::string_view address);
};

}  // namespace velmora
