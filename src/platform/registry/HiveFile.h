#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/files/HostFileSystem.h"
#include "platform/registry/Hive.h"

namespace velmora {

// A hive kept in a file of the machine root. Reads see the file as it is on disk now (it is
// read again when another process changed it); a change is applied under the root's lock file
// to the newest state on disk and saved at once: temporary file, fsync, rename. A file that
// cannot be read or parsed is never replaced: reads and writes answer with its error instead.
class HiveFile {
 public:
  // `relativeTo` is the header of a hive that does not exist yet; `lockPath` the lock file
  // that all hives of one machine root share.
  HiveFile(std::string path, std::string relativeTo, std::string lockPath,
           HostFileSystem& files = HostFileSystem::Host());

  // The hive as it is on disk now: an empty hive when the file is missing or empty. The
  // Windows error code when it cannot be read (5) or is no hive (1009); Current() is an
  // empty hive then.
  int32_t LoadError();
  // For a hive that is no hive (1009): the line where reading stopped; 0 otherwise.
  size_t DamagedAtLine();
  const Hive& Current();

  // Applies `change` (which returns a Windows error code) and saves when it returned 0.
  // Returns the change's code, the load error, 5 when the file may not be written, or 1016
  // when writing failed otherwise.
  int32_t Modify(const std::function<int32_t(Hive&)>& change);
  // Why the last Modify could not write, with the host's reason; empty when it could.
  const std::string& WriteFailure() const { return writeFailure_; }

  const std::string& Path() const { return path_; }

  // The largest hive file read; Windows' own limit for a hive is 2 GB, real ones are far smaller.
  static constexpr uint64_t kMaxFileBytes = 1ull << 30;

 private:
  void Reload();
  void Parse(const HostReadFile& file);

  HostFileSystem& files_;
  std::string path_;
  std::string relativeTo_;
  std::string lockPath_;
  std::optional<Hive> hive_;
  std::optional<FileStamp> loaded_;
  int32_t loadError_ = 0;
  size_t damagedAt_ = 0;
  std::string writeFailure_;
};

}  // namespace velmora
