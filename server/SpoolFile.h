#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace velmora::server {

// A temporary file without a name in a folder, for request data too large to keep in memory
// while it arrives. It goes away with the object, or with the process, whatever happens.
class SpoolFile {
 public:
  // Throws std::runtime_error when no such file can be made in `folder`.
  explicit SpoolFile(const std::string& folder);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Throws std::runtime_error when the disk refuses (full, failing).
  void Append(std::string_view data);
  uint64_t Size() const { return size_; }
  // Everything appended; throws std::runtime_error when it cannot be read back.
  Bytes Contents() const;
  // The same handed to `take` in pieces of at most 64 KiB, until it returns false.
  void Pieces(const std::function<bool(std::string_view)>& take) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace velmora::server
