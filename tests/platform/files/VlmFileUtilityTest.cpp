/*
 * Tests vlmFileUtility, which works on drive-letter paths through the machine's PathMap and
 * resolves relative names below a DefaultPath given at construction, falling back to a temporary
 * folder. Static helpers split paths into their parts. Instance methods test existence, read and
 * write text, lines and bytes with a 1-based Start and a Length where -1 means the whole file,
 * make folder chains, truncate and delete. Writes return an errno value, 0 on success. The
 * machine's FailingFileSystem injects disk faults, and the tests check that each fault is reported
 * and leaves the file unchanged. SetUp writes a 20-byte INI file with CRLF line ends that most
 * tests read.
 */
#include "platform/files/vlmFileUtility.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "fixtures/TestMachine.h"
#include "platform/files/modMainHash.h"
#include "platform/files/vlmFileInfo.h"
#include "platform/machine/Machine.h"
#include "support/TempFolder.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FileUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Host builds host paths directly under drive_c, without going through PathMap.
    fs::create_directories(Host("program"));
    std::ofstream(Host("program/SV.INI"), std::ios::binary) << "[Daten]\r\nPfad=C:\\x\r\n";
  }

  std::string Host(const std::string& relative) const { return root_ + "/drive_c/" + relative; }

  testing::TestMachine machine_;
  const std::string& root_ = machine_.Root();
  const PathMap& paths_ = machine_.Paths();
  // DefaultPath is C:\program. The second argument is the temporary folder that an empty
  // DefaultPath falls back to.
  vlmFileUtility files_{paths_, "C:\\program", "C:\\users\\anna\\Temp\\"};
};

// FilePath is the folder part with its trailing backslash. PathParent goes up one level when the
// path ends in a backslash, so "C:\a\" gives "C:\". Extension is taken after the last dot of the
// name only: "C:\a.b\c" has none and "b." gives an empty one.
TEST(FileUtilityPaths, PartsOfPaths) {
  const struct {
    std::string path;
    std::string filePath;
    std::string parent;
    std::string name;
    std::string extension;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "C:\\a\\", "b.txt", "txt"},
      {"C:\\a\\", "C:\\a\\", "C:\\", "", ""},
      {"C:\\a\\b\\", "C:\\a\\b\\", "C:\\a\\", "", ""},
      {"C:\\a", "C:\\", "C:\\", "a", ""},
      {"C:\\", "C:\\", "C:\\", "", ""},
      {"C", "C:\\", "C", "C", ""},
      {"C:", "C:\\", "C:", "C:", ""},
      {"abc", "abc", "abc", "abc", ""},
      {"b.txt", "b.txt", "b.txt", "b.txt", "txt"},
      {"x.tar.gz", "x.tar.gz", "x.tar.gz", "x.tar.gz", "gz"},
      {"C:\\a.b\\c", "C:\\a.b\\", "C:\\a.b\\", "c", ""},
      {"C:\\dir.x\\", "C:\\dir.x\\", "C:\\", "", ""},
      {"C:\\a\\b.", "C:\\a\\", "C:\\a\\", "b.", ""},
  };
  for (const auto& c : cases) {
    // Copied first, because FilePath rewrites its argument: the bare "C" becomes "C:\", as the
    // check after the loop shows.
    std::string path = c.path;
    EXPECT_EQ(vlmFileUtility::FilePath(path), c.filePath) << c.path;
    EXPECT_EQ(vlmFileUtility::PathParent(c.path), c.parent) << c.path;
    EXPECT_EQ(vlmFileUtility::FileName(c.path), c.name) << c.path;
    EXPECT_EQ(vlmFileUtility::Extension(c.path), c.extension) << c.path;
  }
  std::string drive = "C";
  vlmFileUtility::FilePath(drive);
  EXPECT_EQ(drive, "C:\\");
  // A drive root and \\server\share count as absolute. A bare server name and the drive-relative
  // "C:x" do not.
  for (const auto& [path, absolute] : {std::pair{"c:\\x", true},
                                       {"\\\\server\\share", true},
                                       {"x\\y", false},
                                       {"\\\\server", false},
                                       {"C:x", false}}) {
    EXPECT_EQ(vlmFileUtility::IsPath(path), absolute) << path;
  }
}

TEST_F(FileUtilityTest, ExistenceTests) {
  EXPECT_TRUE(files_.FileExist("C:\\program\\sv.ini"));
  EXPECT_TRUE(files_.FileExist("sv.ini"));  // below DefaultPath
  EXPECT_TRUE(files_.FileExist("C:\\PROGRAM\\*.ini"));
  EXPECT_FALSE(files_.FileExist("C:\\program\\*.exe"));
  // A folder does not count as a file.
  EXPECT_FALSE(files_.FileExist("C:\\program"));
  EXPECT_FALSE(files_.FileExist("Q:\\anything"));
  // A link whose target is gone is an entry of its folder, and no folder.
  fs::create_symlink(Host("gone"), Host("program/verloren.dll"));
  EXPECT_TRUE(files_.FileExist("C:\\program\\verloren.dll"));
  EXPECT_FALSE(files_.DirectoryExist("C:\\program\\verloren.dll"));
  EXPECT_TRUE(files_.DirectoryExist("C:\\Program"));
  EXPECT_TRUE(files_.DirectoryExist("C:\\"));
  EXPECT_FALSE(files_.DirectoryExist("C:\\program\\sv.ini"));
  EXPECT_FALSE(files_.DirectoryExist("program"));  // no DefaultPath here
  // An empty folder argument takes DefaultPath, and the backslash between the two parts is added.
  EXPECT_EQ(files_.FilePathName("", "x.txt"), "C:\\program\\x.txt");
  EXPECT_EQ(files_.FilePathName("D:\\y\\", "x.txt"), "D:\\y\\x.txt");
}

// A write answers why it failed, also for root: a path below a regular file is no folder. A
// path of no drive of the machine answers ENOENT.
TEST_F(FileUtilityTest, AFailedWriteSaysWhy) {
  // Three write shapes: the whole file (-1, 1), part of the file at an offset (2, 1), and an
  // append with Start -1.
  const struct {
    int32_t length;
    int32_t start;
  } writes[] = {{-1, 1}, {2, 1}, {3, -1}};
  for (const auto& write : writes) {
    // Reset before each call, because the methods update Length and Start by reference.
    int32_t length = write.length;
    int32_t start = write.start;
    EXPECT_EQ(files_.FileString("C:\\program\\sv.ini\\neu.txt", length, start, true, "Text"),
              ENOTDIR);
    length = write.length;
    start = write.start;
    EXPECT_EQ(files_.FileByteArray("C:\\program\\sv.ini\\neu.bin", length, start, "Text"), ENOTDIR);
  }
  EXPECT_EQ(files_.FileStringArray("C:\\program\\sv.ini\\neu.txt", "\r\n", {"a", "b"}), ENOTDIR);
  int32_t length = -1;
  int32_t start = 1;
  // A drive the machine lacks gives ENOENT, and a writable target gives 0.
  EXPECT_EQ(files_.FileString("Q:\\neu.txt", length, start, true, "Text"), ENOENT);
  EXPECT_EQ(files_.FileString("C:\\program\\neu.txt", length, start, true, "Text"), 0);
  EXPECT_EQ(HostFileSystem::ErrorText(ENOTDIR), "Not a directory");
}

// A disk that fails: every write answers its error and leaves the file as it was, a read
// error gives nothing rather than part of the file, and a folder that cannot be made is none.
TEST_F(FileUtilityTest, AFailingDiskIsNeverTakenForSuccess) {
  using Operation = testing::FailingFileSystem::Operation;
  // The machine's disk fails the named operation on demand until Heal.
  testing::FailingFileSystem& disk = machine_.Disk();
  const struct {
    Operation failing;
    int32_t length;
    int32_t start;
  } writes[] = {
      {Operation::ReplaceWith, -1, 1}, {Operation::WriteAt, 2, 1}, {Operation::WriteAt, 3, -1}};
  for (const auto& write : writes) {
    // The whole-file write fails through ReplaceWith, while partial writes and appends fail
    // through WriteAt. Heal keeps only one fault active per round.
    disk.Fail(write.failing, ENOSPC);
    int32_t length = write.length;
    int32_t start = write.start;
    EXPECT_EQ(files_.FileString("C:\\program\\SV.INI", length, start, true, "Text"), ENOSPC);
    disk.Heal();
  }
  // After three failed writes the file still holds its original bytes.
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")), "[Daten]\r\nPfad=C:\\x\r\n");

  // The read fails with EIO after 4 bytes have come through, as the hash check below spells out.
  disk.Fail(Operation::Read, EIO, 4);
  int32_t length = -1;
  int32_t start = 1;
  EXPECT_EQ(files_.FileString("C:\\program\\SV.INI", length, start), "");
  EXPECT_TRUE(files_.FileStringArray("C:\\program\\SV.INI", "\r\n").empty());
  EXPECT_EQ(modMain::Hash(files_, "C:\\program\\SV.INI"), "");  // not the hash of 4 bytes
  disk.Heal();
  // Once the disk is healthy, the hash is a 32-character string.
  EXPECT_EQ(modMain::Hash(files_, "C:\\program\\SV.INI").size(), 32u);

  disk.Fail(Operation::MakeFolder, EACCES);
  // Making the chain fails, and not even its first folder is left behind.
  EXPECT_FALSE(files_.DirectoryMake("C:\\neu\\tiefer"));
  EXPECT_FALSE(fs::exists(Host("neu")));
  disk.Fail(Operation::Remove, EIO);
  // A failed delete answers EIO and the file stays.
  EXPECT_EQ(files_.FileDelete("C:\\program\\SV.INI"), EIO);
  EXPECT_TRUE(fs::exists(Host("program/SV.INI")));
}

TEST_F(FileUtilityTest, DirectoryChains) {
  fs::create_directories(Host("t"));
  // The whole missing chain is created, and a trailing backslash is accepted. Making a folder that
  // already exists succeeds, and a drive the machine lacks fails.
  EXPECT_TRUE(files_.DirectoryMake("C:\\t\\a\\b\\c\\"));
  EXPECT_TRUE(fs::is_directory(Host("t/a/b/c")));
  EXPECT_TRUE(files_.DirectoryMake("C:\\t\\a"));
  EXPECT_FALSE(files_.DirectoryMake("Q:\\nowhere"));
}

TEST_F(FileUtilityTest, TextReadsAndWrites) {
  int32_t length = -1;
  int32_t start = 1;
  EXPECT_EQ(files_.FileString("C:\\program\\sv.ini", length, start), "[Daten]\r\nPfad=C:\\x\r\n");
  // A whole-file read sets Length to the bytes read (20) and Start to the next position (21).
  EXPECT_EQ(length, 20);
  EXPECT_EQ(start, 21);

  length = 10;
  start = 15;
  // Bytes 15 to 20 are "C:\x\r\n" (6 bytes). They are padded with four spaces to the 10 asked for,
  // and Length reports the 6 actually read.
  EXPECT_EQ(files_.FileString("C:\\program\\sv.ini", length, start), "C:\\x\r\n    ");
  EXPECT_EQ(length, 6);

  length = -1;
  start = 1;
  EXPECT_EQ(files_.FileString("C:\\program\\missing.ini", length, start), "");

  // A shorter text replaces a longer file completely; non-ASCII goes out as Windows-1252.
  length = -1;
  start = 1;
  files_.FileString("C:\\program\\sv.ini", length, start, false, "Grüße");
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")),
            "Gr\xFC\xDF"
            "e");
  length = 5;
  start = -1;
  // Start -1 appends, and Length 5 keeps only "12345" of the eight characters given.
  files_.FileString("C:\\program\\sv.ini", length, start, false, "12345678");
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")),
            "Gr\xFC\xDF"
            "e12345");
  length = 2;
  start = 2;
  // Length 2 at Start 2 overwrites bytes 2 and 3 in place, replacing "r\xFC" with "XY" and leaving
  // the rest unchanged.
  files_.FileString("C:\\program\\sv.ini", length, start, false, "XY");
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")),
            "GXY\xDF"
            "e12345");

  // A whole-file write at Start n puts n - 1 zero bytes first; Start moves on by Length.
  length = -1;
  start = 4;
  files_.FileString("C:\\program\\sv.ini", length, start, false, "abc");
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")), "\0\0\0abc"s);
  EXPECT_EQ(start, 3);

  // Relative names land below DefaultPath, missing folders are created.
  length = -1;
  start = 1;
  // The relative name is resolved below DefaultPath, and the missing folder neu is created.
  files_.FileString("neu\\datei.txt", length, start, false, "x");
  EXPECT_EQ(testing::ReadFile(Host("program/neu/datei.txt")), "x");
}

// Whatever waits beside the file (a link planted where a temporary file might go) is never
// written through; the file keeps its mode.
TEST_F(FileUtilityTest, WholeFileWritesGoThroughAFreshTemporaryFile) {
  fs::create_directories(Host("keep"));
  std::ofstream(Host("keep/victim.txt")) << "precious";
  // Each link sits under a name beside SV.INI and points at victim.txt, which must keep its text.
  for (const char* suffix : {".velmora-new", ".tmp", "~"}) {
    fs::create_symlink(Host("keep/victim.txt"), Host("program/SV.INI") + suffix);
  }
  // Mode 0600 is set before the write and must still be there afterwards.
  fs::permissions(Host("program/SV.INI"), fs::perms::owner_read | fs::perms::owner_write);
  int32_t length = -1;
  int32_t start = 1;
  files_.FileString("C:\\program\\sv.ini", length, start, false, "neu");
  EXPECT_EQ(testing::ReadFile(Host("program/SV.INI")), "neu");
  EXPECT_EQ(testing::ReadFile(Host("keep/victim.txt")), "precious");
  EXPECT_EQ(fs::status(Host("program/SV.INI")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileUtilityTest, LinesOfEmptyOrMissingFilesAreNone) {
  std::ofstream(Host("empty.txt")).flush();
  // An empty file and a missing file both give no lines, even with an empty separator.
  EXPECT_TRUE(files_.FileStringArray("C:\\empty.txt", "\r\n").empty());
  EXPECT_TRUE(files_.FileStringArray("C:\\missing.txt", "\r\n").empty());
  EXPECT_TRUE(files_.FileStringArray("C:\\missing.txt", "").empty());
}

TEST_F(FileUtilityTest, LinesAndBytes) {
  // The empty last element adds nothing after the final CRLF. Reading back still gives three
  // elements, the last one empty.
  files_.FileStringArray("C:\\lines\\l.txt", "\r\n", {"eins", "zwei", ""});
  EXPECT_EQ(testing::ReadFile(Host("lines/l.txt")), "eins\r\nzwei\r\n");
  EXPECT_EQ(files_.FileStringArray("C:\\lines\\l.txt", "\r\n"),
            (std::vector<std::string>{"eins", "zwei", ""}));

  int32_t length = -1;
  int32_t start = 1;
  files_.FileByteArray("C:\\b.bin", length, start, "\x00\x01\x02\x03"s);
  length = 6;
  start = 3;
  // Bytes 3 and 4 are "\x02\x03". The read is padded with zero bytes up to the 6 asked for, and
  // Start moves to 3 + 6 = 9.
  EXPECT_EQ(files_.FileByteArray("C:\\b.bin", length, start), "\x02\x03\0\0\0\0"s);
  EXPECT_EQ(start, 9);
  length = -1;
  start = 0;
  EXPECT_EQ(files_.FileByteArray("C:\\missing.bin", length, start), "");

  // Truncates the 4-byte file to its first 2 bytes. A missing file answers false.
  EXPECT_TRUE(files_.SetFileLength("C:\\b.bin", 2));
  EXPECT_EQ(testing::ReadFile(Host("b.bin")), "\x00\x01"s);
  EXPECT_FALSE(files_.SetFileLength("C:\\missing.bin", 2));
}

TEST_F(FileUtilityTest, DeleteFolderStaysInsideTheFolder) {
  fs::create_directories(Host("del/sub"));
  std::ofstream(Host("del/sub/f.txt")) << "x";
  fs::create_directories(Host("keep"));
  std::ofstream(Host("keep/precious.txt")) << "x";
  fs::create_directory_symlink(Host("keep"), Host("del/link"));
  // The link inside the folder goes with the tree, but the file in its target survives.
  files_.DeleteFolder("C:\\DEL");
  EXPECT_FALSE(fs::exists(Host("del")));
  EXPECT_TRUE(fs::exists(Host("keep/precious.txt")));
}

// The roots of drives and shares are the machine's links to them: deleting one would lose the
// drive (or, through Z:, the host's whole file system). Y: here stands for such a drive.
TEST_F(FileUtilityTest, DeleteFolderRefusesDriveAndShareRoots) {
  const std::string outside = machine_.Folder() + "/outside";
  fs::create_directories(outside);
  std::ofstream(outside + "/f.txt") << "x";
  fs::create_directory_symlink(outside, root_ + "/dosdevices/y:");
  fs::create_directories(root_ + "/dosdevices/unc/server/share/sub");
  // Lower case, a missing backslash, a trailing "." and differing share case are all refused. All
  // four checks run after each attempt.
  for (const char* folder :
       {"C:\\", "c:", "Y:\\", "Y:\\.", "\\\\server\\share\\", "\\\\SERVER\\Share"}) {
    files_.DeleteFolder(folder);
    EXPECT_TRUE(fs::is_symlink(root_ + "/dosdevices/c:")) << folder;
    EXPECT_TRUE(fs::exists(Host("program/SV.INI"))) << folder;
    EXPECT_TRUE(fs::exists(outside + "/f.txt")) << folder;
    EXPECT_TRUE(fs::is_directory(root_ + "/dosdevices/unc/server/share/sub")) << folder;
  }
  // A folder below a share root can still be deleted.
  files_.DeleteFolder("\\\\server\\share\\sub");
  EXPECT_FALSE(fs::exists(root_ + "/dosdevices/unc/server/share/sub"));
}

TEST_F(FileUtilityTest, DefaultPathFallsBackToTheTemporaryFolder) {
  // An empty path falls back to the temporary folder. A set path is kept as given, with no
  // backslash added.
  files_.SetDefaultPath("");
  EXPECT_EQ(files_.DefaultPath(), "C:\\users\\anna\\Temp\\");
  files_.SetDefaultPath("D:\\data");
  EXPECT_EQ(files_.DefaultPath(), "D:\\data");
}

TEST_F(FileUtilityTest, FileVersions) {
  PeImage fixture;
  std::ofstream(Host("program/sv.exe"), std::ios::binary) << fixture.Build();
  fixture.version = {5, 2, 0, 123};
  std::ofstream(Host("program/kr.exe"), std::ios::binary) << fixture.Build();
  const vlmFileInfo info(paths_);
  // With true, each of the four parts is zero-padded to four digits. With false, the numbers are
  // plain. The default image carries 6.1.40000.2, and a file that is no program or is missing
  // gives an empty string.
  EXPECT_EQ(info.FileVersion("C:\\program\\SV.EXE", true), "0006.0001.40000.0002");
  EXPECT_EQ(info.FileVersion("C:\\program\\kr.exe", true), "0005.0002.0000.0123");
  EXPECT_EQ(info.FileVersion("C:\\program\\kr.exe", false), "5.2.0.123");
  EXPECT_EQ(info.FileVersion("C:\\program\\sv.ini", true), "");
  EXPECT_EQ(info.FileVersion("C:\\program\\missing.exe", true), "");
}

}  // namespace
}  // namespace velmora
