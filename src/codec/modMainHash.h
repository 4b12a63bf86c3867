#pragma once

#include <string>

namespace velmora::modMain {

// The MD5 of a whole file as 32 upper-case hexadecimal digits; a file that cannot be read
// counts as empty.
std::string Hash(const std::string& PathName);

}  // namespace velmora::modMain
