/*
 * Writes host files by way of a temporary file and rename, so the target holds either its old
 * content or all of the new content.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {
bool WriteFully(int fd, std::string_view data) {
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t result = write(fd, data.data() + written, data.size() - written);
    if (result < 0 && errno == EINTR) continue;
    // A write of 0 bytes also fails, so a write that makes no progress cannot loop forever.
    if (result <= 0) return false;
    written += static_cast<size_t>(result);
  }
  return true;
}

bool WriteFileAtomically(const std::string& hostPath, std::string_view data) {
  const std::string temporary = hostPath + ".velmora-new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteFully(fd, data) && fsync(fd) == 0;
  // The descriptor is closed on both paths before the rename is tried.
  close(fd);
  if (!written || rename(temporary.c_str(), hostPath.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace velmora
