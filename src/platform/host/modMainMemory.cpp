/*
 * Reads values through addresses that platform calls handed back, giving 0 or an empty string for
 * a null address and converting every string to UTF-8 through CodePage.
 */
#include "platform/host/modMainMemory.h"

#include <cstring>

#include "codec/CodePage.h"

namespace velmora::modMain {

uint32_t PointerToDWord(const void* Address) {
  uint32_t value = 0;
  // Copying the four bytes works at any alignment; they are read in the host's byte order.
  if (Address) std::memcpy(&value, Address, sizeof value);
  return value;
}

std::string PointerToStringW(const char16_t* Address) {
  if (!Address) return {};
  return CodePage::Utf16ToUtf8(std::u16string_view(Address));
}

std::string GetPointerToByteStringW(const char16_t* Address) {
  return PointerToStringW(Address);
}

std::string PointerToStringA(const char* const& Address) {
  if (!Address) return {};
  return CodePage::AnsiToUtf8(std::string_view(Address));
}

}  // namespace velmora::modMain
