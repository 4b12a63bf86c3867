/*
 * Opens a host path for reads at any position. OpenToRead opens without blocking, checks with
 * fstat that the opened descriptor is a regular file, and passes the descriptor and its size to
 * LinuxReadFile, whose ReadAt uses pread, so concurrent reads share no file position.
 */
#include "platform/linux/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/FileDescriptor.h"

namespace velmora {
namespace {

class LinuxReadFile : public HostReadFile {
 public:
  LinuxReadFile(FileDescriptor fd, int64_t length) : fd_(std::move(fd)), length_(length) {}

  // The size taken when the file was opened; later growth or truncation is not seen here.
  int64_t Length() const override { return length_; }

  int64_t ReadAt(int64_t offset, char* buffer, size_t size) const override {
    for (;;) {
      const ssize_t count = pread(fd_.Get(), buffer, size, offset);
      // Only an interrupted call is retried; any other failure returns -1 with errno set, and a
      // short count at the end of the file is returned as it is.
      if (count >= 0 || errno != EINTR) return count;
    }
  }

 private:
  FileDescriptor fd_;
  int64_t length_;
};

}  // namespace

std::unique_ptr<HostReadFile> HostFiles::OpenToRead(const std::string& hostPath, int* error) {
  int ignored = 0;
  int& failure = error ? *error : ignored;
  // Not blocking: opening a FIFO would wait for a writer.
  FileDescriptor fd(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  // fstat on the opened descriptor, not stat on the path, so the checks below apply to the very
  // file that will be read.
  if (!fd.Valid() || fstat(fd.Get(), &info) != 0) {
    failure = errno;
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  failure = 0;
  return std::make_unique<LinuxReadFile>(std::move(fd), info.st_size);
}

}  // namespace velmora
