#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSetup.h"
#include "base/FormatPicture.h"
#include "base/modSPrintF.h"

// Input: the template, then NUL-separated values; a value that starts with "#" is taken as a
// number made of its next eight bytes, so pictures meet every kind of double.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(input.substr(start, end - start));
  }
  parts.push_back(input.substr(start));

  std::vector<velmora::Variant> values;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() == 9 && parts[i][0] == '#') {
      double number = 0;
      std::memcpy(&number, parts[i].data() + 1, sizeof number);
      values.emplace_back(number);
    } else {
      values.emplace_back(parts[i]);
    }
  }
  velmora::modSPrintF::mmSPrintF(parts[0], values, ",");
  for (const auto& value : values) velmora::FormatPicture(value, parts[0], ".");
  return 0;
}
