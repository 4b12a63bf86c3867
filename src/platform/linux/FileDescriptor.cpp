/*
 * Moves, releases and closes an owned descriptor, and writes a whole buffer through it.
 */
#include "platform/linux/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace velmora {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Taking over the other's descriptor closes the one held before.
  if (this != &other) Reset(other.Release());
  return *this;
}

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::Reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

bool FileDescriptor::WriteAll(std::string_view data) const {
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t result = write(fd_, data.data() + written, data.size() - written);
    if (result < 0 && errno == EINTR) continue;
    // A write of zero bytes ends the loop as a failure, so it cannot spin forever.
    if (result <= 0) return false;
    written += static_cast<size_t>(result);
  }
  return true;
}

}  // namespace velmora
