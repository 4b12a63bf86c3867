/*
 * Implements HostFileSystem for Linux as one process-wide object returned by Host. Whole-file
 * reads and writes, stamps and removal of single files pass straight to HostFiles, locks go to
 * FileLock, and kinds, sizes, listings, links, folders and tree removal use std::filesystem
 * through its error_code overloads, so nothing there throws. ErrorNumber turns those codes into
 * the same 0-or-error-number answers that HostFiles gives.
 */
#include <cerrno>
#include <filesystem>

#include "platform/files/HostFileSystem.h"
#include "platform/linux/FileLock.h"
#include "platform/linux/HostFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

int ErrorNumber(const std::error_code& error) {
  // A set error_code whose value is 0 would read as success, so it becomes EIO.
  return error ? (error.value() ? error.value() : EIO) : 0;
}

// Statuses here follow links, so a broken link reports not_found and counts as Missing; a FIFO,
// device or socket is Other.
HostFileSystem::Kind KindOf(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::regular:
      return HostFileSystem::Kind::Regular;
    case fs::file_type::directory:
      return HostFileSystem::Kind::Folder;
    case fs::file_type::not_found:
    case fs::file_type::none:
      return HostFileSystem::Kind::Missing;
    default:
      return HostFileSystem::Kind::Other;
  }
}

class LinuxFileSystem : public HostFileSystem {
 public:
  std::unique_ptr<Lock> TakeLock(const std::string& path, int* error = nullptr) override {
    // The lock object is built even when taking fails, so that its error can be reported; on
    // failure it is destroyed and nullptr returned.
    auto lock = std::make_unique<HeldLock>(path);
    if (error) *error = lock->file.Error();
    if (!lock->file.Held()) return nullptr;
    return lock;
  }
  std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) override {
    return HostFiles::OpenToRead(path, &error);
  }
  int Read(const std::string& path, Bytes& data, uint64_t limit) override {
    return HostFiles::Read(path, data, limit);
  }
  int ReplaceWith(const std::string& path, const Pieces& pieces) override {
    return HostFiles::ReplaceWith(path, pieces);
  }
  int WriteNamed(const std::string& path, const Producer& produce) override {
    return HostFiles::WriteNamed(path, produce);
  }
  std::optional<FileStamp> Stamp(const std::string& path) override {
    return HostFiles::Stamp(path);
  }
  bool MayReplace(const std::string& path) override { return HostFiles::MayReplace(path); }
  int Replace(const std::string& path, std::string_view data, int64_t offset) override {
    return HostFiles::Replace(path, data, offset);
  }
  int CreateOnce(const std::string& path, std::string_view data) override {
    // Sync is never deferred here: each file and its name are on disk before this returns.
    return HostFiles::CreateOnce(path, data);
  }
  int WriteAt(const std::string& path, int64_t offset, std::string_view data) override {
    return HostFiles::WriteAt(path, offset, data);
  }
  int Truncate(const std::string& path, int64_t length) override {
    return HostFiles::Truncate(path, length);
  }
  int Remove(const std::string& path) override { return HostFiles::Remove(path); }
  int RemoveTree(const std::string& path) override {
    std::error_code error;
    // Removing a path that does not exist is no error and gives 0.
    fs::remove_all(path, error);
    return ErrorNumber(error);
  }

  Kind KindOf(const std::string& path) override {
    std::error_code error;
    // The error is not consulted: a missing path yields not_found, and other failures yield none,
    // both of which map to Missing.
    return velmora::KindOf(fs::status(path, error));
  }
  std::optional<int64_t> Size(const std::string& path) override {
    std::error_code error;
    // Fails, and so gives nothing, for a folder or anything else that is no regular file; links
    // are followed.
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    return static_cast<int64_t>(size);
  }
  std::vector<Entry> List(const std::string& folder) override {
    std::vector<Entry> entries;
    std::error_code error;
    // A folder that cannot be opened yields an empty iterator, so the answer is an empty list, the
    // same as for an empty folder.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      std::error_code status;
      // One error_code serves both calls; on failure the kind is Missing and the link flag false,
      // so a broken link lists as a missing entry marked as a link.
      entries.push_back({entry.path().filename().string(), velmora::KindOf(entry.status(status)),
                         entry.is_symlink(status)});
    }
    return entries;
  }
  std::optional<std::string> LinkTarget(const std::string& path) override {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    return target.string();
  }
  std::optional<std::string> Canonical(const std::string& path) override {
    std::error_code error;
    // Only the existing leading part must resolve; the rest is appended normalised, so a path that
    // does not exist yet still gets an answer.
    const fs::path canonical = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    return canonical.string();
  }
  int MakeFolder(const std::string& path) override {
    std::error_code error;
    if (fs::create_directory(path, error)) return 0;
    // An existing folder leaves no error but returns false, and is reported as EEXIST.
    return error ? ErrorNumber(error) : EEXIST;
  }
  int MakeFolders(const std::string& path) override {
    std::error_code error;
    // Folders that already exist are no error: the answer is 0.
    fs::create_directories(path, error);
    return ErrorNumber(error);
  }
  int MakeLink(const std::string& target, const std::string& link) override {
    std::error_code error;
    // The target is not checked and need not exist.
    fs::create_directory_symlink(target, link, error);
    return ErrorNumber(error);
  }

 private:
  struct HeldLock : Lock {
    explicit HeldLock(const std::string& path) : file(path) {}
    FileLock file;
  };
};

}  // namespace

std::string HostFileSystem::ErrorText(int error) {
  return HostFiles::ErrorText(error);
}

HostFileSystem& HostFileSystem::Host() {
  // A function-local static: built on the first call, once even under concurrent calls, and kept
  // until the program ends.
  static LinuxFileSystem host;
  return host;
}

}  // namespace velmora
