/*
 * Keeps one hive file's parsed contents and rereads the file whenever its stamp differs from the
 * one last loaded, recording a Windows error code and a damaged line when loading fails.
 * LoadError, DamagedAtLine and Current each call Reload first, so every read sees the disk's
 * newest state. Modify takes the shared lock, reloads, refuses when the load failed or the file
 * may not be replaced, applies the change, and writes the whole hive through ReplaceWith. After a
 * failed change or write it clears loaded_, so the next access rereads the file.
 */
#include "platform/registry/HiveFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/registry/Registry.h"

namespace velmora {
namespace {

// Permission-like host errors (EACCES, EPERM, EROFS) become access denied; any other host error
// becomes a registry I/O failure.
int32_t WriteError(int hostError) {
  return hostError == EACCES || hostError == EPERM || hostError == EROFS
             ? winerror::AccessDenied
             : winerror::RegistryIoFailed;
}

}  // namespace

HiveFile::HiveFile(std::string path, std::string relativeTo, std::string lockPath,
                   HostFileSystem& files)
    : files_(files),
      path_(std::move(path)),
      relativeTo_(std::move(relativeTo)),
      lockPath_(std::move(lockPath)) {}

void HiveFile::Reload() {
  const auto stamp = files_.Stamp(path_);
  if (hive_ && stamp == loaded_) return;
  loadError_ = winerror::Success;
  damagedAt_ = 0;
  hive_.reset();
  int openError = 0;
  if (const auto file = files_.OpenToRead(path_, openError)) {
    Parse(*file);
  } else if (openError == EINVAL) {
    loadError_ = winerror::RegistryCorrupt;
    damagedAt_ = 1;
  } else if (openError != ENOENT) {
    loadError_ = winerror::AccessDenied;
  }
  // Every path leaves a hive here, so Current can dereference hive_; after an error it is an empty
  // hive with relativeTo_ as its header.
  if (!hive_) hive_.emplace(relativeTo_, Hive::Now());
  loaded_ = stamp;
}

// Reads the hive in pieces: a large hive is never held whole as text.
void HiveFile::Parse(const HostReadFile& file) {
  int64_t offset = 0;
  bool tooLarge = false;
  const Hive::Source read = [&](char* buffer, size_t size) -> int64_t {
    const int64_t count = file.ReadAt(offset, buffer, size);
    if (count < 0) return -1;
    offset += count;
    // Once the total passes kMaxFileBytes the source answers -1, so Parse stops with readFailed
    // set; tooLarge tells this apart from a real read failure.
    tooLarge = static_cast<uint64_t>(offset) > kMaxFileBytes;
    return tooLarge ? -1 : count;
  };
  bool readFailed = false;
  size_t stoppedAt = 0;
  hive_ = Hive::Parse(read, Hive::Now(), readFailed, &stoppedAt);
  // No hive without a read failure, after at least one byte, means the text is no hive; an empty
  // file gives no error here. stoppedAt may be 0, so the line is raised to at least 1.
  if (tooLarge || (!hive_ && !readFailed && offset > 0)) {
    loadError_ = winerror::RegistryCorrupt;
    damagedAt_ = std::max<size_t>(stoppedAt, 1);
  } else if (readFailed) {
    loadError_ = winerror::AccessDenied;
  }
}

int32_t HiveFile::LoadError() {
  Reload();
  return loadError_;
}

size_t HiveFile::DamagedAtLine() {
  Reload();
  return damagedAt_;
}

const Hive& HiveFile::Current() {
  Reload();
  return *hive_;
}

int32_t HiveFile::Modify(const std::function<int32_t(Hive&)>& change) {
  writeFailure_.clear();
  int lockError = 0;
  const auto lock = files_.TakeLock(lockPath_, &lockError);
  if (!lock) {
    writeFailure_ = lockPath_ + ": " + HostFileSystem::ErrorText(lockError);
    return WriteError(lockError);
  }
  Reload();
  // A load error stops the change, so a file that could not be read or parsed is never
  // overwritten.
  if (loadError_) return loadError_;
  if (!files_.MayReplace(path_)) {
    writeFailure_ = path_ + " may not be written by this user";
    return winerror::AccessDenied;
  }
  const int32_t result = change(*hive_);
  if (result != 0) {
    loaded_.reset();  // the change may have been half applied in memory
    return result;
  }
  const int error = files_.ReplaceWith(
      path_, [this](const HostFileSystem::Writer& write) { hive_->Serialize(write); });
  if (error) {
    loaded_.reset();  // the next access reads the file as it really is
    writeFailure_ = path_ + ": " + HostFileSystem::ErrorText(error);
    return WriteError(error);
  }
  // Taking the new stamp keeps the next read from parsing again the file this call just wrote.
  loaded_ = files_.Stamp(path_);
  return winerror::Success;
}

}  // namespace velmora
