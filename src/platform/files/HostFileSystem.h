#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "platform/files/HostReadFile.h"

namespace velmora {

// What identifies one state of a host file: when any of it changes, the file changed.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

// What the machine view does with host files, as a service that its users are handed, so that
// a test can put a file system in its place that fails where a real one may (a full disk, a
// lock that cannot be taken, a read error). Results are 0 or the host's error number (errno) of
// the step that failed.
class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  // What a path is, through its symbolic links.
  enum class Kind { Missing, Regular, Folder, Other };
  struct Entry {
    std::string name;
    Kind kind;  // through a link; Missing for a dangling one
    bool link;  // the entry itself is a symbolic link
  };

  // A lock taken with TakeLock, held while the object lives.
  class Lock {
   public:
    virtual ~Lock() = default;
  };
  // An exclusive lock on the lock file (created when missing); nothing when it cannot be taken,
  // with the error number in `error` when one is given.
  virtual std::unique_ptr<Lock> TakeLock(const std::string& path, int* error = nullptr) = 0;
  // The file to read in pieces; nothing, with the error number in `error`, when it cannot be
  // opened (EISDIR for a folder, EINVAL for whatever else is no regular file).
  virtual std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) = 0;
  // The whole file; EFBIG when it is longer than `limit` bytes, EISDIR for a folder and EINVAL
  // for whatever else is no regular file.
  virtual int Read(const std::string& path, Bytes& data, uint64_t limit) = 0;
  // Replaces the file whole or not at all, with data that `pieces` hands to its writer piece
  // by piece; the writer answers false once a write failed, and the answer is its error. The
  // file keeps its permissions; on failure nothing changed.
  using Writer = std::function<bool(std::string_view piece)>;
  using Pieces = std::function<void(const Writer& write)>;
  virtual int ReplaceWith(const std::string& path, const Pieces& pieces) = 0;
  virtual std::optional<FileStamp> Stamp(const std::string& path) = 0;
  // False when the file exists and this user may not write it, or it is marked read-only.
  virtual bool MayReplace(const std::string& path) = 0;
  // Writes what `produce` hands its writer to a path the user named. A regular file or a
  // missing one is replaced whole or not at all, as ReplaceWith; a FIFO, a device or another
  // file that is neither a regular file nor a folder is written into, as any program writing
  // to it would, never replaced, and opened only when the first piece comes. `produce` answers
  // 0 to keep what it wrote, or an error number to drop it: a replaced file then stays as it
  // was. The answer is the first write's error, else what `produce` answered.
  using Producer = std::function<int(const Writer& write)>;
  virtual int WriteNamed(const std::string& path, const Producer& produce) = 0;
  // WriteNamed with data that is all at hand.
  int WriteNamedData(const std::string& path, std::string_view data) {
    return WriteNamed(path, [data](const Writer& write) {
      write(data);
      return 0;
    });
  }
  // As ReplaceWith; with an `offset` the new file holds that many zero bytes before the data.
  virtual int Replace(const std::string& path, std::string_view data, int64_t offset) = 0;
  // As Replace, but only when no file of that name exists yet: EEXIST otherwise.
  virtual int CreateOnce(const std::string& path, std::string_view data) = 0;
  // Writes `data` at `offset`, creating the file when missing.
  virtual int WriteAt(const std::string& path, int64_t offset, std::string_view data) = 0;
  virtual int Truncate(const std::string& path, int64_t length) = 0;
  // Removes a file or a symbolic link itself.
  virtual int Remove(const std::string& path) = 0;
  // Removes a folder with everything in it; symbolic links inside are removed, never followed.
  virtual int RemoveTree(const std::string& path) = 0;

  virtual Kind KindOf(const std::string& path) = 0;
  // The size of a regular file; nothing for anything else.
  virtual std::optional<int64_t> Size(const std::string& path) = 0;
  // The entries of a folder in no particular order; none when it cannot be listed.
  virtual std::vector<Entry> List(const std::string& folder) = 0;
  // Where a symbolic link points, as written in it; nothing for anything else.
  virtual std::optional<std::string> LinkTarget(const std::string& path) = 0;
  // The absolute path without links, "." and ".." as far as it exists (the rest as given);
  // nothing when that cannot be found (a loop of links, a folder without the right to search).
  virtual std::optional<std::string> Canonical(const std::string& path) = 0;
  // One new folder: EEXIST when something of that name exists.
  virtual int MakeFolder(const std::string& path) = 0;
  // A folder with the parents it lacks; 0 when it exists already.
  virtual int MakeFolders(const std::string& path) = 0;
  // A symbolic link at `link` to `target`.
  virtual int MakeLink(const std::string& target, const std::string& link) = 0;

  // The host's own file system.
  static HostFileSystem& Host();
  // The host's text for an error number ("No space left on device").
  static std::string ErrorText(int error);
};

}  // namespace velmora
