#pragma once

#include <memory>
#include <string>

namespace velmora {

// An exclusive lock on a lock file (created when missing), held for as long as the object
// lives. Processes that lock the same file take turns.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when the lock file could not be opened; nothing is locked then.
  bool Held() const;
  // Why it is not held: the host's error number.
  int Error() const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace velmora
