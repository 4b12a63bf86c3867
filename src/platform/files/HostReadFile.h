#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// A host file opened for reading at any position, closed when the object goes.
class HostReadFile {
 public:
  virtual ~HostReadFile() = default;

  virtual int64_t Length() const = 0;
  // Reads up to `size` bytes at the 0-based `offset`; the count read, 0 at the end, -1 on an
  // error.
  virtual int64_t ReadAt(int64_t offset, char* buffer, size_t size) const = 0;
};

}  // namespace velmora
