#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.h"
#include "platform/files/HostFileSystem.h"

namespace velmora {

// Whole-file access to Linux paths, behind the host's HostFileSystem and used by the server.
// Results are 0 or the host's error number (errno) of the step that failed.
class HostFiles {
 public:
  // Replaces the file whole or not at all: the data goes to a new temporary file with a unique
  // name beside it (beside the target of a symbolic link, which is replaced in its place) (created
  // exclusively, never through a symbolic link), is flushed to disk and renamed over the file. The
  // file keeps its permissions (and owner, where the host lets us); a new file gets the usual mode
  // under the umask. On failure nothing changed. With an `offset`, the new file holds that many
  // zero bytes before the data.
  static int Replace(const std::string& path, std::string_view data, int64_t offset = 0);
  // As Replace, with data that `pieces` hands to its writer piece by piece, so that a large
  // file needs no buffer of its size. The writer answers false once a write failed; the
  // rest is not written then, and the answer is that write's error.
  using Writer = HostFileSystem::Writer;
  using Pieces = HostFileSystem::Pieces;
  // As Replace, for a program: only its owner may read, write and run it (mode 0700).
  static int ReplaceProgram(const std::string& path, std::string_view data);
  static int ReplaceWith(const std::string& path, const Pieces& pieces);
  // HostFileSystem::WriteNamed. A FIFO is opened without waiting: ENXIO when nobody reads it.
  using Producer = HostFileSystem::Producer;
  static int WriteNamed(const std::string& path, const Producer& produce);
  // As Replace, but only when no file of that name exists yet: EEXIST otherwise, and the
  // existing file is left as it is. With `deferSync` neither the file nor its name is waited
  // for: the caller makes them durable with SyncFileSystem, once for many files.
  static int CreateOnce(const std::string& path, std::string_view data, bool deferSync = false);
  // Waits until everything written to the file system that holds `path` is on the disk.
  static int SyncFileSystem(const std::string& path);
  // The file to read at any position; nothing when it cannot be opened (missing, a folder, no
  // right), with the host's error number in `error`: EISDIR for a folder, EINVAL for whatever
  // else is no regular file (a FIFO, a device), answered at once.
  static std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int* error = nullptr);
  // The whole file; ENOENT when there is none, EFBIG when it is longer than `limit` bytes,
  // EISDIR for a folder and EINVAL for whatever else is no regular file (a FIFO, a device, a
  // socket), answered at once without waiting for a writer or reading endlessly.
  static int Read(const std::string& path, Bytes& data, uint64_t limit);
  // True when the path (through its links) is a regular file: only those are parsed.
  static bool IsRegular(const std::string& path);
  // Writes `data` at `offset`, creating the file when missing.
  static int WriteAt(const std::string& path, int64_t offset, std::string_view data);
  static int Truncate(const std::string& path, int64_t length);
  // Removes the file (a symbolic link itself, not its target).
  static int Remove(const std::string& path);

  static std::optional<FileStamp> Stamp(const std::string& path);
  // False when the file exists and this user may not write it, or it is marked read-only
  // (no write right for its owner), as Windows refuses writes to read-only files even to
  // administrators.
  static bool MayReplace(const std::string& path);
  // The host's text for one of the error numbers above ("Not a directory").
  static std::string ErrorText(int error);
};

}  // namespace velmora
