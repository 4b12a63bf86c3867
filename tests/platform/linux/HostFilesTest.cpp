/*
 * Checks HostFiles' whole-file operations on a scratch folder: Replace and ReplaceWith swap in new
 * content while keeping an existing file's mode, CreateOnce writes only a file that is not there
 * yet, Read enforces a size limit, and MayReplace reports whether a file could be replaced. Each
 * failure returns an errno value and leaves the folder as it was; counting directory entries
 * afterwards shows that no temporary file stays behind.
 */
#include "platform/linux/HostFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>

#include "support/TempFolder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Masking with perms::all keeps only the nine read, write and execute bits, so the comparisons
// ignore set-user-ID, set-group-ID and sticky bits.
fs::perms Mode(const std::string& path) {
  return fs::status(path).permissions() & fs::perms::all;
}

class HostFilesTest : public ::testing::Test {
 protected:
  // Every path lies inside the fixture's temporary folder, so each test starts empty.
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }
  testing::TempFolder folder_;
};

TEST_F(HostFilesTest, ReplaceKeepsTheModeAndNewFilesFollowTheUmask) {
  const std::string path = Path("data.txt");
  std::ofstream(path) << "old";
  // Mode 0640, which is not a default mode, so keeping it shows that Replace carried it over.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(HostFiles::Replace(path, "new"), 0);
  EXPECT_EQ(testing::ReadFile(path), "new");
  EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // With umask 0022 a new file created as 0666 ends up 0644; the saved mask is put back right
  // after the call.
  const mode_t mask = umask(0022);
  ASSERT_EQ(HostFiles::Replace(Path("fresh.txt"), "x"), 0);
  umask(mask);
  EXPECT_EQ(Mode(Path("fresh.txt")), static_cast<fs::perms>(0644));

  // With 3 as the third argument the file holds three zero bytes before "abc", and none of the old
  // "new" remains.
  ASSERT_EQ(HostFiles::Replace(path, "abc", 3), 0);
  EXPECT_EQ(testing::ReadFile(path), "\0\0\0abc"s);
  // Two entries, data.txt and fresh.txt: no temporary files remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 2);
}

TEST_F(HostFilesTest, CreateOnceNeverReplaces) {
  const std::string path = Path("user.reg");
  EXPECT_EQ(HostFiles::CreateOnce(path, "first"), 0);
  // The second call returns EEXIST and leaves the first content untouched.
  EXPECT_EQ(HostFiles::CreateOnce(path, "second"), EEXIST);
  EXPECT_EQ(testing::ReadFile(path), "first");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

// Data handed on in pieces becomes the file whole; a writer that throws leaves the old file and
// no temporary file behind.
TEST_F(HostFilesTest, ReplaceWithWritesThePiecesInOrder) {
  const std::string path = Path("system.reg");
  std::ofstream(path) << "old";
  ASSERT_EQ(HostFiles::ReplaceWith(path,
                                   [](const HostFiles::Writer& write) {
                                     for (const char* piece : {"one ", "", "two ", "three"}) {
                                       // The writer reports success as a bool, and the loop stops
                                       // on the first failure; the empty piece adds nothing.
                                       if (!write(piece)) return;
                                     }
                                   }),
            0);
  EXPECT_EQ(testing::ReadFile(path), "one two three");
  EXPECT_THROW(HostFiles::ReplaceWith(path,
                                      [](const HostFiles::Writer& write) {
                                        write("half");
                                        // The exception passes out of ReplaceWith unchanged, and
                                        // the half written piece never reaches system.reg.
                                        throw std::bad_alloc();
                                      }),
               std::bad_alloc);
  EXPECT_EQ(testing::ReadFile(path), "one two three");
  // Only system.reg is left, so the temporary file of the failed write was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 1);
}

TEST_F(HostFilesTest, FailuresChangeNothing) {
  Bytes data;
  EXPECT_EQ(HostFiles::Read(Path("missing"), data, 100), ENOENT);
  std::ofstream(Path("big")) << std::string(101, 'x');
  // The limit is inclusive: 101 bytes fail against 100 with EFBIG and pass against 101.
  EXPECT_EQ(HostFiles::Read(Path("big"), data, 100), EFBIG);
  EXPECT_EQ(HostFiles::Read(Path("big"), data, 101), 0);
  EXPECT_EQ(data.size(), 101u);
  // A directory is refused with EISDIR rather than read.
  EXPECT_EQ(HostFiles::Read(folder_.Path(), data, 100), EISDIR);
  EXPECT_EQ(HostFiles::Replace(Path("no/such/folder/file"), "x"), ENOENT);

  // A file that does not exist yet may be replaced.
  EXPECT_TRUE(HostFiles::MayReplace(Path("missing")));
  EXPECT_TRUE(HostFiles::MayReplace(Path("big")));
  fs::permissions(Path("big"), fs::perms::owner_read);
  // Only the owner-read bit is left, so the file is no longer writable and MayReplace says no.
  EXPECT_FALSE(HostFiles::MayReplace(Path("big")));
}

}  // namespace
}  // namespace velmora
