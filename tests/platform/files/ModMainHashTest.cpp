/*
 * Checks that modMain::Hash reads a file through the drive mapping of vlmFileUtility and returns
 * its MD5 digest as 32 upper-case hex digits. C: paths match without case, a Z: prefix reaches
 * host paths, and digests of generated files are computed with vlmHashMD5API and vlmCodeHex.
 */
#include "platform/files/modMainHash.h"

#include <gtest/gtest.h>

#include "codec/vlmCodeHex.h"
#include "codec/vlmHashMD5API.h"
#include "fixtures/TestMachine.h"

namespace velmora {
namespace {

TEST(modMainHash, DigestOfAFileOfTheMachineInUpperCaseHex) {
  testing::TestMachine machine;
  machine.File("program/sv.exe", "abc");
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  machine.File("program/bytes.bin", everyByte);
  // More than one piece of the read, and not a whole number of them.
  std::string large;
  // 3 MiB plus 17 bytes, 3,145,745 in all.
  for (int i = 0; i < (3 << 20) + 17; ++i) large += static_cast<char>(i * 31 % 256);
  machine.File("program/large.bin", large);
  const vlmFileUtility files(machine.Paths(), "C:\\program", "C:\\users\\anna\\Temp\\");
  vlmHashMD5API md5;
  vlmCodeHex hex;
  const struct {
    std::string path;
    std::string digest;
  } cases[] = {
      {"C:\\Program\\SV.EXE", "900150983CD24FB0D6963F7D28E17F72"},
      {"Z:" + machine.Host("program/sv.exe"), "900150983CD24FB0D6963F7D28E17F72"},
      {"C:\\program\\bytes.bin", hex.EnCode(md5.HashBA(everyByte), true)},
      {"C:\\program\\large.bin", hex.EnCode(md5.HashBA(large), true)},
      {"C:\\program\\missing.exe", "D41D8CD98F00B204E9800998ECF8427E"},
      {"C:\\program", "D41D8CD98F00B204E9800998ECF8427E"},
  };
  // A missing file and a folder both give the digest of empty input.
  for (auto& c : cases) {
    std::string path = c.path;
    // Host paths use '/', so the Z: case is turned into a Windows path.
    for (auto& ch : path) {
      if (ch == '/') ch = '\\';
    }
    EXPECT_EQ(modMain::Hash(files, path), c.digest) << path;
  }
}

}  // namespace
}  // namespace velmora
