#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Variant.h"

namespace velmora::modSPrintF {

// Fills a template: "[*]" is the next value as text, "[2:*]" the second value, "[0.00]" the
// next value through a format picture, "[(]" and "[\]" a bracket and a backslash; "\t", "\r",
// "\n", "\\" and "\[" are escapes. Failures go to the error log and give empty text.
std::string mmSPrintF(std::string_view iFormatSpecifier, const std::vector<Variant>& iParams,
                      std::string_view decimalSeparator = ".");

template <class... Values>
requires(std::is_constructible_v<Variant, const Values&>&&...) std::string
    mmSPrintF(std::string_view iFormatSpecifier, const Values&... iParams) {
  return mmSPrintF(iFormatSpecifier, std::vector<Variant>{Variant(iParams)...});
}

}  // namespace velmora::modSPrintF
