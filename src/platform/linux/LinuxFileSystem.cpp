#include "platform/files/FileLock.h"
#include "platform/files/HostFileSystem.h"

namespace velmora {
namespace {

class LinuxFileSystem : public HostFileSystem {
 public:
  std::unique_ptr<Lock> TakeLock(const std::string& path) override {
    auto lock = std::make_unique<HeldLock>(path);
    if (!lock->file.Held()) return nullptr;
    return lock;
  }
  std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) override {
    return HostReadFile::Open(path, &error);
  }
  int Read(const std::string& path, Bytes& data, uint64_t limit) override {
    return HostFiles::Read(path, data, limit);
  }
  int ReplaceWith(const std::string& path, const HostFiles::Pieces& pieces) override {
    return HostFiles::ReplaceWith(path, pieces);
  }
  std::optional<FileStamp> Stamp(const std::string& path) override {
    return HostFiles::Stamp(path);
  }
  bool MayReplace(const std::string& path) override { return HostFiles::MayReplace(path); }

 private:
  struct HeldLock : Lock {
    explicit HeldLock(const std::string& path) : file(path) {}
    FileLock file;
  };
};

}  // namespace

HostFileSystem& HostFileSystem::Host() {
  static LinuxFileSystem host;
  return host;
}

}  // namespace velmora
