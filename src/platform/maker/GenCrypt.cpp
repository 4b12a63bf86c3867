/*
 * Encrypts text as Blowfish over its ANSI code-page bytes with the stored key and carries the
 * result as Base64. Decryption runs the same steps in reverse.
 */
#include "platform/maker/GenCrypt.h"

#include "codec/CodePage.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCryptBlowFish.h"

namespace velmora {

std::string GenCrypt::EncryptText(const std::string& text) const {
  vlmCryptBlowFish cipher;
  Bytes data = CodePage::Utf8ToAnsi(text);
  cipher.EncryptByte(data, key_);
  return vlmCodeBase64().EnCodeB2S(data);
}

std::string GenCrypt::DecryptText(const std::string& text, bool, const std::string&,
                                  int32_t) const {
  Bytes data = vlmCodeBase64().DeCodeS2B(text);
  // Empty or undecodable Base64 and a cipher exception both give an empty string instead of an
  // exception.
  if (data.empty()) return "";
  try {
    vlmCryptBlowFish cipher;
    cipher.DecryptByte(data, key_);
  } catch (const std::exception&) {
    return "";
  }
  return CodePage::AnsiToUtf8(data);
}

}  // namespace velmora
