#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/PeVersion.h"
#include "tools/PeImage.h"

// Two ways in: the raw input as a file, and the input as patches on a generated program file
// (first byte: 32 or 64 bits and where to cut it; then offset, offset, value triples), which
// reaches deep into the headers and the resource tree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::PeVersion::Read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size == 0) return 0;
  velmora::PeImage fixture;
  fixture.is64 = data[0] & 1;
  static const std::string files[2] = {velmora::PeImage{}.Build(), [] {
                                         velmora::PeImage wide;
                                         wide.is64 = true;
                                         return wide.Build();
                                       }()};
  std::string file = files[fixture.is64];
  for (size_t i = 1; i + 2 < size; i += 3) {
    file[(data[i] << 8 | data[i + 1]) % file.size()] = static_cast<char>(data[i + 2]);
  }
  if (data[0] & 2) file.resize(file.size() - (data[0] >> 2) % file.size());
  velmora::PeVersion::Read(file);
  return 0;
}
