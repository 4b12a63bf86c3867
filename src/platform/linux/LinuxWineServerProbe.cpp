// A Wine server keeps a lock file per prefix under the user's server folder, named after the
// prefix folder's device and inode; it holds a write lock on it while it runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/linux/FileDescriptor.h"
#include "platform/registry/WineServerProbe.h"

namespace velmora {
namespace {

class LinuxWineServerProbe : public WineServerProbe {
 public:
  bool Running(const std::string& machineRoot) const override {
    struct stat info {};
    if (stat(machineRoot.c_str(), &info) != 0) return false;
    char path[256];
    std::snprintf(path, sizeof path, "/tmp/.wine-%u/server-%llx-%llx/lock",
                  static_cast<unsigned>(getuid()), static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    const FileDescriptor fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fcntl(fd.Get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  }
};

}  // namespace

const WineServerProbe& WineServerProbe::Host() {
  static const LinuxWineServerProbe probe;
  return probe;
}

}  // namespace velmora
