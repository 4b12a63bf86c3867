/*
 * Passes each file operation through to the host's file system unless a test has registered a
 * failure for its operation group in `failures_`; the call then returns that error number without
 * touching the host, or, for writes, imitates how a full disk leaves things. Several public
 * operations share one group, so Fail(ReplaceWith) also stops Replace, CreateOnce and WriteNamed.
 * Failures are looked up at each call, except for reading: a file opened while Read is failing
 * keeps its copy of that failure even after Heal. Paths of writes that reach the host are appended
 * to `replaced_` before the host call, so a write the host itself refuses is still recorded.
 */
#include "support/FailingFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace velmora::testing {
namespace {

// A file whose reads fail once `goodBytes` were read.
class FailingReadFile : public HostReadFile {
 public:
  FailingReadFile(std::unique_ptr<HostReadFile> file, size_t goodBytes, int error)
      : file_(std::move(file)), goodBytes_(goodBytes), error_(error) {}

  int64_t Length() const override { return file_->Length(); }
  // Reads below `goodBytes_` go to the wrapped file, cut off at that boundary; any read starting
  // at or past it fails with -1 and errno set. With goodBytes 10, a read of 8 bytes at offset 6
  // returns at most 4 bytes and the next read, at offset 10, fails; with the default goodBytes of
  // 0 every read fails.
  int64_t ReadAt(int64_t offset, char* buffer, size_t size) const override {
    const auto good = static_cast<int64_t>(goodBytes_);
    if (offset >= good) {
      errno = error_;
      return -1;
    }
    return file_->ReadAt(offset, buffer, std::min(size, static_cast<size_t>(good - offset)));
  }

 private:
  std::unique_ptr<HostReadFile> file_;
  size_t goodBytes_;
  int error_;
};

}  // namespace

// Assigns rather than inserts, so a second call for the same operation replaces the earlier error
// and byte count.
void FailingFileSystem::Fail(Operation operation, int error, size_t goodBytes) {
  failures_[operation] = {error, goodBytes};
}

// The pointer points into `failures_` and stays valid until Heal clears the map; null means the
// operation passes through.
const FailingFileSystem::Failure* FailingFileSystem::Failing(Operation operation) const {
  const auto found = failures_.find(operation);
  return found == failures_.end() ? nullptr : &found->second;
}

std::unique_ptr<HostFileSystem::Lock> FailingFileSystem::TakeLock(const std::string& path,
                                                                  int* error) {
  if (const Failure* failure = Failing(Operation::TakeLock)) {
    // The error out-parameter is optional; with a null pointer the number is lost but the lock is
    // still refused.
    if (error) *error = failure->error;
    return nullptr;
  }
  return host_.TakeLock(path, error);
}

std::unique_ptr<HostReadFile> FailingFileSystem::OpenToRead(const std::string& path, int& error) {
  // A failure to open wins over a failure to read, and the host is not asked.
  if (const Failure* failure = Failing(Operation::OpenToRead)) {
    error = failure->error;
    return nullptr;
  }
  auto file = host_.OpenToRead(path, error);
  const Failure* failure = Failing(Operation::Read);
  // Only a file the host actually opened gets wrapped; a host failure comes back with the host's
  // own error number.
  if (!file || !failure) return file;
  return std::make_unique<FailingReadFile>(std::move(file), failure->goodBytes, failure->error);
}

int FailingFileSystem::Read(const std::string& path, Bytes& data, uint64_t limit) {
  // Emptied first, so a failing read leaves no earlier contents behind; unlike a file opened to
  // read, a whole-file read ignores goodBytes and fails at once.
  data.clear();
  if (const Failure* failure = Failing(Operation::Read)) return failure->error;
  return host_.Read(path, data, limit);
}

// As a disk that fills up while the new file is written: the first piece goes, the next write
// fails, and the file stays as it was.
int FailingFileSystem::FillUp(const Failure& failure, const Pieces& pieces) {
  bool first = true;
  // std::exchange hands the writer true on its first call and false on every later one, so only
  // the first piece is accepted; the host is never called, so the file on disk is unchanged.
  pieces([&first](std::string_view) { return std::exchange(first, false); });
  return failure.error;
}

int FailingFileSystem::ReplaceWith(const std::string& path, const Pieces& pieces) {
  if (const Failure* failure = Failing(Operation::ReplaceWith)) return FillUp(*failure, pieces);
  replaced_.push_back(path);
  return host_.ReplaceWith(path, pieces);
}

int FailingFileSystem::WriteNamed(const std::string& path, const Producer& produce) {
  if (const Failure* failure = Failing(Operation::ReplaceWith)) {
    // The producer is adapted to the piece interface so that a failing WriteNamed also stops after
    // its first piece.
    return FillUp(*failure, [&produce](const Writer& write) { produce(write); });
  }
  replaced_.push_back(path);
  return host_.WriteNamed(path, produce);
}

std::optional<FileStamp> FailingFileSystem::Stamp(const std::string& path) {
  return host_.Stamp(path);
}

bool FailingFileSystem::MayReplace(const std::string& path) {
  // A MayReplace failure answers false without asking the host; the error number given to Fail is
  // not used here.
  return !Failing(Operation::MayReplace) && host_.MayReplace(path);
}

int FailingFileSystem::Replace(const std::string& path, std::string_view data, int64_t offset) {
  return Unless(Operation::ReplaceWith, [&] {
    replaced_.push_back(path);
    return host_.Replace(path, data, offset);
  });
}

int FailingFileSystem::CreateOnce(const std::string& path, std::string_view data) {
  return Unless(Operation::ReplaceWith, [&] {
    replaced_.push_back(path);
    return host_.CreateOnce(path, data);
  });
}

int FailingFileSystem::WriteAt(const std::string& path, int64_t offset, std::string_view data) {
  if (const Failure* failure = Failing(Operation::WriteAt)) {
    // As a full disk: opening makes a missing file, then the write fails.
    host_.WriteAt(path, 0, "");
    return failure->error;
  }
  return Unless(Operation::WriteAt, [&] {
    replaced_.push_back(path);
    return host_.WriteAt(path, offset, data);
  });
}

int FailingFileSystem::Truncate(const std::string& path, int64_t length) {
  // Shares the WriteAt failure but, unlike WriteAt, creates nothing and records no path.
  return Unless(Operation::WriteAt, [&] { return host_.Truncate(path, length); });
}

int FailingFileSystem::Remove(const std::string& path) {
  return Unless(Operation::Remove, [&] { return host_.Remove(path); });
}

int FailingFileSystem::RemoveTree(const std::string& path) {
  return Unless(Operation::Remove, [&] { return host_.RemoveTree(path); });
}

std::vector<HostFileSystem::Entry> FailingFileSystem::List(const std::string& folder) {
  // An empty list on failure cannot be told apart from an empty folder.
  if (Failing(Operation::List)) return {};
  return host_.List(folder);
}

int FailingFileSystem::MakeFolder(const std::string& path) {
  return Unless(Operation::MakeFolder, [&] { return host_.MakeFolder(path); });
}

int FailingFileSystem::MakeFolders(const std::string& path) {
  return Unless(Operation::MakeFolder, [&] { return host_.MakeFolders(path); });
}

int FailingFileSystem::MakeLink(const std::string& target, const std::string& link) {
  // Links fall under the MakeFolder failure, not a group of their own.
  return Unless(Operation::MakeFolder, [&] { return host_.MakeLink(target, link); });
}

}  // namespace velmora::testing
