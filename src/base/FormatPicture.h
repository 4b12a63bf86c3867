#pragma once

#include <string>
#include <string_view>

#include "base/Variant.h"

namespace velmora {

// Formats a value with a format picture.
// Number pictures: "0" digits (padding), "#" optional digits, one "." for the decimal separator;
// whatever follows the picture is literal text ("0.0 sek."). Rounding is half away from zero.
// Date pictures: yyyy, yy, m, mm, d, dd, h, hh, n, nn (minutes), s, ss in either case; any
// other character is literal ("yyyy-mm-dd hh:nn:ss").
// A text that is no number is returned unchanged; an empty value gives empty text.
std::string FormatPicture(const Variant& value, std::string_view picture,
                          std::string_view decimalSeparator);

}  // namespace velmora
