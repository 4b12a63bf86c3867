/*
 * Keeps a parsed hive cached in memory and keyed by a stat stamp (device, inode, size,
 * modification time). Current reloads whenever the stamp differs from the one loaded. Modify takes
 * an exclusive flock on the shared lock file, reloads, applies the change, saves the whole hive
 * atomically and records the new stamp.
 */
#include "platform/HiveFile.h"

#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace velmora {
namespace {

constexpr int32_t kRegistryIoFailed = 1016;

// Holds an exclusive flock on a file for as long as it lives.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) {
      // Waiting is retried only when a signal interrupts it.
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

bool HiveFile::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

HiveFile::HiveFile(std::string path, std::string relativeTo, std::string lockPath)
    : path_(std::move(path)), relativeTo_(std::move(relativeTo)), lockPath_(std::move(lockPath)) {}

std::optional<HiveFile::Stamp> HiveFile::DiskStamp() const {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) return {};
  return Stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

void HiveFile::Reload() {
  const auto stamp = DiskStamp();
  // The cached hive is reused only when one is loaded and the stamp still matches. A file that is
  // still missing matches its earlier missing stamp.
  if (hive_ && stamp == loaded_) return;
  std::ifstream file(path_, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  hive_ = Hive::Parse(text, Hive::Now());
  // A missing or unparsable file gives a fresh hive with the `relativeTo_` header.
  if (!hive_) hive_.emplace(relativeTo_, Hive::Now());
  loaded_ = stamp;
}

const Hive& HiveFile::Current() {
  Reload();
  return *hive_;
}

int32_t HiveFile::Modify(const std::function<int32_t(Hive&)>& change) {
  const FileLock lock(lockPath_);
  if (!lock.Held()) return kRegistryIoFailed;
  Reload();
  const int32_t result = change(*hive_);
  // A change that returns nonzero is passed back and nothing is written.
  if (result != 0) return result;
  if (!Save(*hive_)) {
    loaded_.reset();  // the next access reads the file as it really is
    return kRegistryIoFailed;
  }
  // The stamp is taken after the save, so the next read treats this process's own write as
  // current.
  loaded_ = DiskStamp();
  return 0;
}

bool HiveFile::Save(const Hive& hive) {
  return WriteFileAtomically(path_, hive.Serialize());
}

}  // namespace velmora
