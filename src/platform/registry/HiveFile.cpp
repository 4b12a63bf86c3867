#include "platform/registry/HiveFile.h"

#include <cerrno>

#include "platform/files/FileLock.h"
#include "platform/registry/Registry.h"

namespace velmora {
namespace {

int32_t WriteError(int hostError) {
  return hostError == EACCES || hostError == EPERM || hostError == EROFS
             ? winerror::AccessDenied
             : winerror::RegistryIoFailed;
}

}  // namespace

HiveFile::HiveFile(std::string path, std::string relativeTo, std::string lockPath)
    : path_(std::move(path)), relativeTo_(std::move(relativeTo)), lockPath_(std::move(lockPath)) {}

void HiveFile::Reload() {
  const auto stamp = HostFiles::Stamp(path_);
  if (hive_ && stamp == loaded_) return;
  Bytes text;
  const int readError = HostFiles::Read(path_, text, kMaxFileBytes);
  loadError_ = winerror::Success;
  hive_.reset();
  if (readError == 0 && !text.empty()) {
    hive_ = Hive::Parse(text, Hive::Now());
    if (!hive_) loadError_ = winerror::RegistryCorrupt;
  } else if (readError == EFBIG || readError == EINVAL) {
    loadError_ = winerror::RegistryCorrupt;
  } else if (readError != 0 && readError != ENOENT) {
    loadError_ = winerror::AccessDenied;
  }
  if (!hive_) hive_.emplace(relativeTo_, Hive::Now());
  loaded_ = stamp;
}

int32_t HiveFile::LoadError() {
  Reload();
  return loadError_;
}

const Hive& HiveFile::Current() {
  Reload();
  return *hive_;
}

int32_t HiveFile::Modify(const std::function<int32_t(Hive&)>& change) {
  const FileLock lock(lockPath_);
  if (!lock.Held()) return winerror::RegistryIoFailed;
  Reload();
  if (loadError_) return loadError_;
  if (!HostFiles::MayReplace(path_)) return winerror::AccessDenied;
  const int32_t result = change(*hive_);
  if (result != 0) {
    loaded_.reset();  // the change may have been half applied in memory
    return result;
  }
  if (const int error = HostFiles::Replace(path_, hive_->Serialize())) {
    loaded_.reset();  // the next access reads the file as it really is
    return WriteError(error);
  }
  loaded_ = HostFiles::Stamp(path_);
  return winerror::Success;
}

}  // namespace velmora
