/*
 * EnCode turns a text into bytes by the chosen mode and hands them to the subclass's EnCodeB2S.
 * DeCode runs DeCodeS2B and turns the bytes back into text the same way.
 */
#include "codec/IVLMCode.h"

#include "codec/CodePage.h"

namespace velmora {

std::string IVLMCode::EnCode(const std::string& Text, bool UnicodeConversion) {
  return EnCodeB2S(TextToBytes(Text, UnicodeConversion));
}

std::string IVLMCode::DeCode(const std::string& Text, bool UnicodeConversion) {
  return BytesToText(DeCodeS2B(Text), UnicodeConversion);
}

Bytes IVLMCode::TextToBytes(const std::string& Text, bool UnicodeConversion) {
  return UnicodeConversion ? CodePage::Utf8ToAnsi(Text) : CodePage::Utf8ToUtf16Le(Text);
}

std::string IVLMCode::BytesToText(const Bytes& Data, bool UnicodeConversion) {
  return UnicodeConversion ? CodePage::AnsiToUtf8(Data) : CodePage::Utf16LeToUtf8(Data);
}

}  // namespace velmora
