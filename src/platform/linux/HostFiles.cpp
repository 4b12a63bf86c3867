#include "platform/linux/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/files/HostReadFile.h"
#include "platform/linux/BrokenPipeGuard.h"
#include "platform/linux/FileDescriptor.h"

namespace velmora {
namespace {

std::string UniqueSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix = ".velmora-";
  for (int i = 0; i < 12; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// A new temporary file beside `path`; its name in `temporary`.
FileDescriptor CreateTemporary(const std::string& path, std::string& temporary, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + UniqueSuffix();
    FileDescriptor fd(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.Valid() || errno != EEXIST) {
      error = fd.Valid() ? 0 : errno;
      return fd;
    }
  }
  error = EEXIST;
  return FileDescriptor();
}

// 0 when all of `data` was written, else the error number.
int WriteError(const FileDescriptor& fd, std::string_view data) {
  return fd.WriteAll(data) ? 0 : (errno ? errno : EIO);
}

// Makes the new name of a file as durable as its contents. A folder that cannot be opened for
// reading is left to the file system's own timing: the file is in place all the same.
int SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  const FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) fsync(fd.Get());
  return 0;
}

// Writes the temporary file with `write` (which answers 0 or an error number) and puts it in
// place with `publish`; removes it on any failure.
template <class Write, class Publish>
int WriteThenPublish(const std::string& path, Write write, bool sync, Publish publish) {
  std::string temporary;
  int error = 0;
  FileDescriptor fd = CreateTemporary(path, temporary, error);
  if (!fd.Valid()) return error;
  struct stat old {};
  if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    fchmod(fd.Get(), old.st_mode & 07777);
    // Only root can give the file back to its owner; for anyone else it is theirs already.
    if (geteuid() == 0 && fchown(fd.Get(), old.st_uid, old.st_gid) != 0) {
      fchmod(fd.Get(), old.st_mode & 0777);
    }
  }
  try {
    error = write(fd);
  } catch (...) {
    // A writer that throws (out of memory while making the data) leaves no file behind.
    unlink(temporary.c_str());
    throw;
  }
  if (error == 0 && sync && fsync(fd.Get()) != 0) error = errno;
  fd.Reset();
  if (error == 0) error = publish(temporary);
  unlink(temporary.c_str());
  return error;
}

// Replace with the file's data written by `write`.
template <class Write>
int ReplaceWriting(const std::string& path, Write write) {
  // A link stays a link: the file it leads to is replaced, from beside it.
  std::string target = path;
  struct stat link {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    target = std::filesystem::weakly_canonical(path, error).string();
    if (error) return error.value();
  }
  return WriteThenPublish(target, write, true, [&](const std::string& temporary) {
    return rename(temporary.c_str(), target.c_str()) == 0 ? SyncFolderOf(target) : errno;
  });
}

// Collects pieces into large writes to `sink` (which answers 0 or an error number): a
// download arrives in pieces of a few KiB.
class BufferedWrites {
 public:
  using Sink = std::function<int(std::string_view block)>;
  explicit BufferedWrites(Sink sink) : sink_(std::move(sink)) {}

  bool Write(std::string_view piece) {
    if (error_ != 0) return false;
    buffer_.append(piece);
    if (buffer_.size() >= kSize) Flush();
    return error_ == 0;
  }
  int Flush() {
    if (error_ == 0 && !buffer_.empty()) error_ = sink_(buffer_);
    buffer_.clear();
    return error_;
  }
  int Error() const { return error_; }

 private:
  static constexpr size_t kSize = 256 * 1024;
  Sink sink_;
  std::string buffer_;
  int error_ = 0;
};

// The first write error, else what `produce` answered; what is still buffered is written only
// when it answered 0.
int Produce(const BufferedWrites::Sink& sink, const HostFiles::Producer& produce) {
  BufferedWrites out(sink);
  const int answer = produce([&out](std::string_view piece) { return out.Write(piece); });
  if (out.Error() != 0) return out.Error();
  return answer != 0 ? answer : out.Flush();
}

// A FIFO or device written in place, opened at the first write. A FIFO without a reader
// answers ENXIO at once instead of waiting for one; once open, writes wait as any writer's do.
// Appending keeps what a shell redirection (/dev/stdout, >>) already holds.
int WriteInPlace(const std::string& path, const HostFiles::Producer& produce) {
  const BrokenPipeGuard guard;
  FileDescriptor fd;
  const auto sink = [&](std::string_view block) {
    if (!fd.Valid()) {
      fd.Reset(open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!fd.Valid()) return errno;
      if (fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK) != 0) return errno;
    }
    return WriteError(fd, block);
  };
  return Produce(sink, produce);
}

}  // namespace

int HostFiles::WriteNamed(const std::string& path, const Producer& produce) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return S_ISDIR(info.st_mode) ? EISDIR : WriteInPlace(path, produce);
  }
  // /dev/stdout and its kin lead to whatever this process writes to: a file a shell
  // redirected to is written, never replaced.
  if (path.starts_with("/dev/") || path.starts_with("/proc/")) return WriteInPlace(path, produce);
  return ReplaceWriting(path, [&](const FileDescriptor& fd) {
    return Produce([&fd](std::string_view block) { return WriteError(fd, block); }, produce);
  });
}

std::string HostFiles::ErrorText(int error) {
  char buffer[256];
  // The GNU form: the text may be a constant of the library instead of the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

int HostFiles::Replace(const std::string& path, std::string_view data, int64_t offset) {
  return ReplaceWriting(path, [&](const FileDescriptor& fd) {
    // Past the end of an empty file the skipped bytes read as zeros.
    if (offset > 0 && lseek(fd.Get(), offset, SEEK_SET) != offset) return errno;
    return WriteError(fd, data);
  });
}

// What stood at the path goes first, so a link there is never followed and the new program
// is never handed to another owner: it belongs to whoever runs it.
int HostFiles::ReplaceProgram(const std::string& path, std::string_view data) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return WriteThenPublish(
      path,
      [&](const FileDescriptor& fd) {
        if (fchmod(fd.Get(), 0700) != 0) return errno;
        return WriteError(fd, data);
      },
      true,
      [&](const std::string& temporary) {
        return rename(temporary.c_str(), path.c_str()) == 0 ? SyncFolderOf(path) : errno;
      });
}

int HostFiles::ReplaceWith(const std::string& path, const Pieces& pieces) {
  return ReplaceWriting(path, [&](const FileDescriptor& fd) {
    int error = 0;
    pieces([&](std::string_view piece) {
      if (error == 0) error = WriteError(fd, piece);
      return error == 0;
    });
    return error;
  });
}

bool HostFiles::IsRegular(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int HostFiles::CreateOnce(const std::string& path, std::string_view data, bool deferSync) {
  // link() never replaces an existing name, so a file that appeared meanwhile is kept.
  const auto write = [&](const FileDescriptor& fd) { return WriteError(fd, data); };
  return WriteThenPublish(path, write, !deferSync, [&](const std::string& temporary) {
    if (link(temporary.c_str(), path.c_str()) != 0) return errno;
    return deferSync ? 0 : SyncFolderOf(path);
  });
}

int HostFiles::SyncFileSystem(const std::string& path) {
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return errno;
  return syncfs(fd.Get()) == 0 ? 0 : errno;
}

int HostFiles::Read(const std::string& path, Bytes& data, uint64_t limit) {
  data.clear();
  int error = 0;
  const auto file = OpenToRead(path, &error);
  if (!file) return error;
  if (static_cast<uint64_t>(file->Length()) > limit) return EFBIG;
  data.reserve(static_cast<size_t>(file->Length()));
  char buffer[65536];
  while (true) {
    const int64_t got = file->ReadAt(static_cast<int64_t>(data.size()), buffer, sizeof buffer);
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (data.size() + static_cast<size_t>(got) > limit) return EFBIG;
    data.append(buffer, static_cast<size_t>(got));
  }
}

int HostFiles::WriteAt(const std::string& path, int64_t offset, std::string_view data) {
  FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.Valid()) return errno;
  if (lseek(fd.Get(), offset, SEEK_SET) != offset) return errno;
  return WriteError(fd, data);
}

int HostFiles::Truncate(const std::string& path, int64_t length) {
  return truncate(path.c_str(), length) == 0 ? 0 : errno;
}

int HostFiles::Remove(const std::string& path) {
  return unlink(path.c_str()) == 0 ? 0 : errno;
}

std::optional<FileStamp> HostFiles::Stamp(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return FileStamp{info.st_dev, info.st_ino, info.st_size,
                   info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec};
}

bool HostFiles::MayReplace(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return (info.st_mode & S_IWUSR) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace velmora
