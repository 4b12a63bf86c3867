#pragma once

#include <string>

namespace velmora::modVLMSecurity {

// The answer to a challenge of the general component: the challenge folded with a table of
// characters and fixed constants, as 8 upper-case hexadecimal digits.
std::string privIdentify(const std::string& challenge);

}  // namespace velmora::modVLMSecurity
