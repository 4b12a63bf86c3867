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

  // Reads until `size` bytes are in or the file ends: the count read, -1 on an error.
  int64_t ReadFully(int64_t offset, char* buffer, size_t size) const {
    size_t got = 0;
    while (got < size) {
      const int64_t read = ReadAt(offset + static_cast<int64_t>(got), buffer + got, size - got);
      if (read < 0) return -1;
      if (read == 0) break;
      got += static_cast<size_t>(read);
    }
    return static_cast<int64_t>(got);
  }
};

}  // namespace velmora
