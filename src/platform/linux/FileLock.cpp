/*
 * Takes an advisory flock on a lock file and lets its holder record a short note in it. The
 * constructor opens or creates the file, then locks it, retrying after signal interruptions. On
 * failure it keeps errno and closes the file, so Held answers false. The lock lasts as long as the
 * descriptor inside Handle.
 */
#include "platform/linux/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/FileDescriptor.h"

namespace velmora {
namespace {

// A holder's text is one short line.
constexpr size_t kMostTold = 512;

// Wait blocks until the lock is free; the two try modes add LOCK_NB, so a lock held elsewhere
// fails at once with EWOULDBLOCK.
int Operation(FileLock::Mode mode) {
  switch (mode) {
    case FileLock::Mode::TryExclusive:
      return LOCK_EX | LOCK_NB;
    case FileLock::Mode::TryShared:
      return LOCK_SH | LOCK_NB;
    default:
      return LOCK_EX;
  }
}

}  // namespace

struct FileLock::Handle {
  FileDescriptor fd;
  int error = 0;
};

FileLock::FileLock(const std::string& path, Mode mode) : handle_(std::make_unique<Handle>()) {
  // O_NOFOLLOW makes the open fail on a final symbolic link instead of locking the file it leads
  // to.
  handle_->fd.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!handle_->fd.Valid()) {
    handle_->error = errno;
    return;
  }
  while (flock(handle_->fd.Get(), Operation(mode)) != 0) {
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

bool FileLock::Tell(const std::string& holder) {
  if (!Held() || holder.size() > kMostTold) return false;
  const int fd = handle_->fd.Get();
  // A lock file with other names would have another file's contents replaced.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
  // Truncating first drops a longer earlier note; pwrite at offset 0 leaves the file offset where
  // it was.
  return ftruncate(fd, 0) == 0 &&
         pwrite(fd, holder.data(), holder.size(), 0) == static_cast<ssize_t>(holder.size());
}

std::string FileLock::Told(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.Valid()) return {};
  char text[kMostTold];
  const ssize_t got = pread(fd.Get(), text, sizeof text, 0);
  // At most kMostTold bytes come back; a read error or an empty file gives empty text.
  return got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
}

}  // namespace velmora
