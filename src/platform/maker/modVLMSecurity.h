#pragma once

#include <cstddef>
#include <string>

namespace velmora::modVLMSecurity {

// The answer to a challenge of the general component: the challenge folded with a table of
// characters and fixed constants, as 8 upper-case hexadecimal digits.
std::string privIdentify(const std::string& challenge);
// `count` random upper-case hexadecimal digits, from the host's random source.
std::string RandomHex(size_t count);

}  // namespace velmora::modVLMSecurity
