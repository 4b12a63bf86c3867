#pragma once

#include <string>

#include "platform/files/vlmFileUtility.h"

namespace velmora::modMain {

// The MD5 of a whole file of the machine (a Windows path) as 32 upper-case hexadecimal digits;
// a file that cannot be read counts as empty.
std::string Hash(const vlmFileUtility& files, const std::string& PathName);

}  // namespace velmora::modMain
