#include "platform/registry/HiveFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "support/FailingFileSystem.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;
using namespace std::string_literals;

constexpr const char* kHive =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n"
    "\n[Software\\\\Velmora] 1700000000\n#time=1da1747c67fd687\n\"KDNR\"=dword:00000001\n";

// A hive file on disk, read and written through a file system that fails when told to.
class HiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(path_, std::ios::binary) << kHive; }

  int32_t SetKdnr(char value) {
    return file_.Modify([value](Hive& hive) {
      hive.Root()
          .Add(u"Software")
          .Add(u"Velmora")
          .SetValue(u"KDNR", regType::Dword, std::string(1, value) + "\0\0\0"s);
      return 0;
    });
  }
  std::string Kdnr() {
    const HiveKey* key = file_.Current().Root().Find(u"Software");
    key = key ? key->Find(u"Velmora") : nullptr;
    const HiveValue* value = key ? key->FindValue(u"KDNR") : nullptr;
    return value ? std::string(value->data) : "<missing>";
  }

  testing::TempFolder folder_;
  const std::string path_ = folder_.Path() + "/system.reg";
  testing::FailingFileSystem files_;
  HiveFile file_{path_, "\\\\Machine", folder_.Path() + "/.lock", files_};
};

// A save that fails leaves the hive on disk as it was; the change is not seen afterwards, and
// the error says why: no right (5) or the disk (1016).
TEST_F(HiveFileTest, AFailedSaveKeepsTheOldHive) {
  const struct {
    int error;
    int32_t answer;
  } cases[] = {{ENOSPC, winerror::RegistryIoFailed},
               {EIO, winerror::RegistryIoFailed},
               {EACCES, winerror::AccessDenied},
               {EROFS, winerror::AccessDenied}};
  for (const auto& c : cases) {
    files_.Fail(Operation::ReplaceWith, c.error);
    EXPECT_EQ(SetKdnr('\2'), c.answer) << c.error;
    EXPECT_EQ(testing::ReadFile(path_), kHive) << c.error;
    EXPECT_EQ(Kdnr(), "\1\0\0\0"s) << c.error;
    files_.Heal();
  }
  EXPECT_EQ(SetKdnr('\3'), 0);
  EXPECT_EQ(Kdnr(), "\3\0\0\0"s);
  EXPECT_NE(testing::ReadFile(path_).find("\"KDNR\"=dword:00000003"), std::string::npos);
}

// Without the lock, or without the right to replace the file, nothing is written.
TEST_F(HiveFileTest, NoLockOrNoRightWritesNothing) {
  files_.Fail(Operation::TakeLock, EAGAIN);
  EXPECT_EQ(SetKdnr('\2'), winerror::RegistryIoFailed);
  files_.Heal();
  files_.Fail(Operation::MayReplace, EACCES);
  EXPECT_EQ(SetKdnr('\2'), winerror::AccessDenied);
  EXPECT_TRUE(files_.Replaced().empty());
  EXPECT_EQ(testing::ReadFile(path_), kHive);
  EXPECT_EQ(Kdnr(), "\1\0\0\0"s);
}

// A hive that cannot be read, at its start or in its middle, answers with the error for reads
// and writes alike and is never replaced; one that is no regular file is corrupt.
TEST_F(HiveFileTest, AHiveThatCannotBeReadIsNeverReplaced) {
  const struct {
    Operation operation;
    int error;
    size_t goodBytes;
    int32_t answer;
  } cases[] = {{Operation::OpenToRead, EIO, 0, winerror::AccessDenied},
               {Operation::OpenToRead, EACCES, 0, winerror::AccessDenied},
               {Operation::Read, EIO, 0, winerror::AccessDenied},
               {Operation::Read, EIO, 90, winerror::AccessDenied},
               {Operation::OpenToRead, EINVAL, 0, winerror::RegistryCorrupt}};
  for (const auto& c : cases) {
    HiveFile file(path_, "\\\\Machine", folder_.Path() + "/.lock", files_);
    files_.Fail(c.operation, c.error, c.goodBytes);
    EXPECT_EQ(file.LoadError(), c.answer) << c.error << " " << c.goodBytes;
    EXPECT_EQ(file.Current().Root().Find(u"Software"), nullptr);
    EXPECT_EQ(file.Modify([](Hive&) { return 0; }), c.answer);
    files_.Heal();
  }
  EXPECT_TRUE(files_.Replaced().empty());
  EXPECT_EQ(testing::ReadFile(path_), kHive);
}

}  // namespace
}  // namespace velmora
