#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::server {

// A new file written piece by piece under a temporary name (".velmora-…", in the folder given,
// which must be on the same file system) and given its name only when whole. An existing file
// of that name is never replaced; an unfinished file goes away with the object.
class PublishedFile {
 public:
  // Throws std::runtime_error when the temporary file cannot be made.
  PublishedFile(std::string path, const std::string& temporaryFolder);
  ~PublishedFile();
  PublishedFile(const PublishedFile&) = delete;
  PublishedFile& operator=(const PublishedFile&) = delete;

  // Throws std::runtime_error when the disk refuses.
  void Write(std::string_view data);
  // Closes the file and gives it its name; throws std::runtime_error when it cannot. The data
  // reach the disk with the next sync of the file system.
  void Publish();
  uint64_t Size() const { return size_; }

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace velmora::server
