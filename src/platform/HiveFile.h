#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/Hive.h"

namespace velmora {

// A hive kept in a file of the machine root. Reads see the file as it is on disk now (it is
// read again when another process changed it); a change is applied under the root's lock file
// to the newest state on disk and saved at once: temporary file, fsync, rename.
class HiveFile {
 public:
  // `relativeTo` is the header of a hive that does not exist yet; `lockPath` the lock file
  // that all hives of one machine root share.
  HiveFile(std::string path, std::string relativeTo, std::string lockPath);

  // The hive as it is on disk now; an empty hive when the file is missing or unreadable.
  const Hive& Current();

  // Applies `change` (which returns a Windows error code) and saves when it returned 0.
  // Returns the change's code, or 1016 when the file could not be written.
  int32_t Modify(const std::function<int32_t(Hive&)>& change);

  const std::string& Path() const { return path_; }

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const Stamp& other) const;
  };

  std::optional<Stamp> DiskStamp() const;
  void Reload();
  bool Save(const Hive& hive);

  std::string path_;
  std::string relativeTo_;
  std::string lockPath_;
  std::optional<Hive> hive_;
  std::optional<Stamp> loaded_;
};

}  // namespace velmora
