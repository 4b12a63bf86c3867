#pragma once

#include <memory>
#include <string>

namespace velmora {

// A lock on a lock file (created when missing), held for as long as the object lives.
// Waiting: processes that lock the same file take turns. Trying: the lock is taken at once or
// not at all, exclusive or shared with other shared holders.
class FileLock {
 public:
  enum class Mode { Wait, TryExclusive, TryShared };
  explicit FileLock(const std::string& path, Mode mode = Mode::Wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when the lock file could not be opened or another process holds it; nothing is
  // locked then.
  bool Held() const;
  // Why it is not held: the host's error number (EWOULDBLOCK: another holds it).
  int Error() const;
  // Since a lock cannot say who holds it, its holder writes that into the lock file, which
  // holds nothing else; false when it cannot, or when the lock file is no regular file of one
  // name (its contents would be another file's).
  bool Tell(const std::string& holder);
  // What the last holder of a lock file told; empty when nothing.
  static std::string Told(const std::string& path);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace velmora
