#pragma once

#include <string>

#include "platform/maker/GenObject.h"

namespace velmora {

// Enciphered settings: Blowfish with the component's key, carried as Base64 text.
class GenCrypt : public GenObject {
 public:
  explicit GenCrypt(std::string key) : GenObject(kCrypt), key_(std::move(key)) {}

  std::string EncryptText(const std::string& text) const;
  // The plain text; empty when the text is no cipher text of this key. The further arguments
  // are those of the component's interface (the text is always Base64).
  std::string DecryptText(const std::string& text, bool = true, const std::string& = "",
                          int32_t = 0) const;

 private:
  std::string key_;
};

}  // namespace velmora
