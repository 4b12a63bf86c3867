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
  enum class Operation {
    TakeLock,
    OpenToRead,
    Read,
    ReplaceWith,  // and Replace, CreateOnce, WriteNamed
    MayReplace,
    WriteAt,     // and Truncate
    Remove,      // and RemoveTree
    MakeFolder,  // and MakeFolders, MakeLink
    List,
  };

  // Every later call of `operation` fails with `error` until Heal. A failing Read answers the
  // first `goodBytes` of a file opened to read first (a whole-file read fails at once); a failing
  // ReplaceWith takes the first piece, then fails and leaves the file as it was; a failing WriteAt
  // makes a missing file (as opening it does) and then fails; MayReplace answers false; a failing
  // List lists nothing. Questions about paths (KindOf, Size, LinkTarget,
  // Canonical, Stamp) never fail.
  void Fail(Operation operation, int error, size_t goodBytes = 0);
  void Heal() { failures_.clear(); }
  // The files replaced or written, in order.
  const std::vector<std::string>& Replaced() const { return replaced_; }

  std::unique_ptr<Lock> TakeLock(const std::string& path, int* error = nullptr) override;
  std::unique_ptr<HostReadFile> OpenToRead(const std::string& path, int& error) override;
  int Read(const std::string& path, Bytes& data, uint64_t limit) override;
  int ReplaceWith(const std::string& path, const Pieces& pieces) override;
  int WriteNamed(const std::string& path, const Producer& produce) override;
  std::optional<FileStamp> Stamp(const std::string& path) override;
  bool MayReplace(const std::string& path) override;
  int Replace(const std::string& path, std::string_view data, int64_t offset) override;
  int CreateOnce(const std::string& path, std::string_view data) override;
  int WriteAt(const std::string& path, int64_t offset, std::string_view data) override;
  int Truncate(const std::string& path, int64_t length) override;
  int Remove(const std::string& path) override;
  int RemoveTree(const std::string& path) override;
  Kind KindOf(const std::string& path) override { return host_.KindOf(path); }
  std::optional<int64_t> Size(const std::string& path) override { return host_.Size(path); }
  std::vector<Entry> List(const std::string& folder) override;
  std::optional<std::string> LinkTarget(const std::string& path) override {
    return host_.LinkTarget(path);
  }
  std::optional<std::string> Canonical(const std::string& path) override {
    return host_.Canonical(path);
  }
  int MakeFolder(const std::string& path) override;
  int MakeFolders(const std::string& path) override;
  int MakeLink(const std::string& target, const std::string& link) override;

 private:
  struct Failure {
    int error;
    size_t goodBytes;
  };
  const Failure* Failing(Operation operation) const;
  static int FillUp(const Failure& failure, const Pieces& pieces);
  // The error of a failing operation, else what `perform` answers.
  template <class Perform>
  int Unless(Operation operation, Perform perform) {
    const Failure* failure = Failing(operation);
    return failure ? failure->error : perform();
  }

  HostFileSystem& host_ = HostFileSystem::Host();
  std::map<Operation, Failure> failures_;
  std::vector<std::string> replaced_;
};

}  // namespace velmora::testing
