#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/HostFileSystem.h"

namespace velmora::testing {

// The host's file system, told to fail chosen operations with chosen error numbers, as a
// full disk, a broken disk or a lock held elsewhere would. It records the files replaced.
class FailingFileSystem : public HostFileSystem {
 public:
  enum class Operation { TakeLock, OpenToRead, Read, ReplaceWith, MayReplace };

  // Every later call of `operation` fails with `error` until Heal. A failing Read answers the
  // first `goodBytes` of a file opened to read first (a whole-file read fails at once); a failing
  // ReplaceWith takes the first piece, then fails and leaves the file as it was; MayReplace answers
  // false.
  void Fail(Operation operation, int error, size_t goodBytes = 0);
  void Heal() { failures_.clear(); }
  const std::vector<std::string>& Replaced() const { return replaced_; }

  std::unique_ptr<Lock> TakeLock(const std::string& path) override;
  std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) override;
  int Read(const std::string& path, Bytes& data, uint64_t limit) override;
  int ReplaceWith(const std::string& path, const HostFiles::Pieces& pieces) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  bool MayReplace(const std::string& path) override;

 private:
  struct Failure {
    int error;
    size_t goodBytes;
  };
  const Failure* Failing(Operation operation) const;

  HostFileSystem& host_ = HostFileSystem::Host();
  std::map<Operation, Failure> failures_;
  std::vector<std::string> replaced_;
};

}  // namespace velmora::testing
