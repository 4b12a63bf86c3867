#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/files/HostFiles.h"
#include "platform/files/HostReadFile.h"

namespace velmora {

// What the machine view does with host files, as a service that its users are handed, so that
// a test can put a file system in its place that fails where a real one may (a full disk, a
// lock that cannot be taken, a read error). Results are as HostFiles describes them.
class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  // A lock taken with TakeLock, held while the object lives.
  class Lock {
   public:
    virtual ~Lock() = default;
  };
  // An exclusive lock on the lock file (created when missing); nothing when it cannot be taken.
  virtual std::unique_ptr<Lock> TakeLock(const std::string& path) = 0;
  // The file to read in pieces; nothing, with the error number in `error`, when it cannot be
  // opened (EISDIR for a folder, EINVAL for whatever else is no regular file).
  virtual std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) = 0;
  // The whole file, as HostFiles::Read reads it.
  virtual int Read(const std::string& path, Bytes& data, uint64_t limit) = 0;
  virtual int ReplaceWith(const std::string& path, const HostFiles::Pieces& pieces) = 0;
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  virtual bool MayReplace(const std::string& path) = 0;

  // The host's own file system.
  static HostFileSystem& Host();
};

}  // namespace velmora
