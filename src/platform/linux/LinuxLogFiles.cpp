/*
 * Sizes, appends to and locates log files on the host's disk. Append opens the file anew on each
 * call and loops until the whole text is written or a write fails.
 */
#include "platform/linux/LinuxLogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/linux/FileDescriptor.h"

namespace velmora {

int64_t LinuxLogFiles::Size(const std::string& path) const {
  struct stat info {};
  // Missing paths, directories and other non-regular files all report 0.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
}

bool LinuxLogFiles::Append(const std::string& path, std::string_view text, bool empty) const {
  // Never through a link, and never onto anything but a regular file (a FIFO would block).
  const FileDescriptor fd(open(
      path.c_str(),
      O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (empty ? O_TRUNC : 0),
      0666));
  struct stat info {};
  // The file type is checked on the opened descriptor rather than on the path, so the check and
  // the writes concern the same file.
  if (!fd.Valid() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  while (!text.empty()) {
    const ssize_t written = write(fd.Get(), text.data(), text.size());
    // A write interrupted before any byte is retried; a short write goes on with the rest of the
    // text.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string LinuxLogFiles::TempFolder() const {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  return error ? std::string("/tmp") : folder.string();
}

}  // namespace velmora
