#pragma once

#include <cstdint>
#include <string>

namespace velmora::modMain {

// Readers for records that a platform call handed back by address.
uint32_t PointerToDWord(const void* Address);
// A null-terminated UTF-16 string as UTF-8 text; "" for no address.
std::string PointerToStringW(const char16_t* Address);
std::string GetPointerToByteStringW(const char16_t* Address);
// The null-terminated Windows-1252 string whose address the variable holds; "" for none.
std::string PointerToStringA(const char* const& Address);

}  // namespace velmora::modMain
