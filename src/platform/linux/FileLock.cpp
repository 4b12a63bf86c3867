#include "platform/linux/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/linux/FileDescriptor.h"

namespace velmora {

struct FileLock::Handle {
  FileDescriptor fd;
  int error = 0;
};

FileLock::FileLock(const std::string& path) : handle_(std::make_unique<Handle>()) {
  handle_->fd.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!handle_->fd.Valid()) {
    handle_->error = errno;
    return;
  }
  while (flock(handle_->fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      handle_->error = errno;
      handle_->fd.Reset();
      return;
    }
  }
}

// Closing the descriptor releases the lock.
FileLock::~FileLock() = default;

bool FileLock::Held() const {
  return handle_->fd.Valid();
}

int FileLock::Error() const {
  return handle_->error;
}

}  // namespace velmora
