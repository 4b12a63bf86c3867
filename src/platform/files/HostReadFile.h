#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// A host file opened for reading at any position, closed when the object goes.
class HostReadFile {
 public:
  virtual ~HostReadFile() = default;
  // Nothing when the file cannot be opened (missing, a folder, no right), with the host's error
  // number in `error`: EISDIR for a folder, EINVAL for whatever else is no regular file (a
  // FIFO, a device), answered at once.
  static std::unique_ptr<HostReadFile> Open(const std::string& hostPath, int* error = nullptr);

  virtual int64_t Length() const = 0;
  // Reads up to `size` bytes at the 0-based `offset`; the count read, 0 at the end, -1 on an
  // error.
  virtual int64_t ReadAt(int64_t offset, char* buffer, size_t size) const = 0;
};

}  // namespace velmora
