/*
 * Builds small program images with the PeImage tool, in 32- and 64-bit forms, and reads their
 * version resource with PeVersion::Read on bytes and PeVersion::ReadFile on host paths. The tests
 * cover the fixed version words and the translation, images that lack the resource or have a
 * broken header, every truncated prefix, and random corruption. In each failure case the expected
 * answer is an empty optional and never a crash.
 */
#include "platform/files/PeVersion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/TempFolder.h"
#include "tools/PeImage.h"

namespace velmora {
namespace {

TEST(PeVersion, ReadsTheFixedInformationAndTranslation) {
  for (const bool is64 : {false, true}) {
    PeImage fixture;
    fixture.is64 = is64;
    // The four parts pack into two 32-bit words: 5 << 16 | 2 = 0x00050002 and 0 << 16 | 123 =
    // 0x0000007B.
    fixture.version = {5, 2, 0, 123};
    fixture.language = 0x0409;
    fixture.codePage = 1200;
    const auto version = PeVersion::Read(fixture.Build());
    ASSERT_TRUE(version) << is64;
    EXPECT_EQ(version->fileVersionMS, 0x00050002u);
    EXPECT_EQ(version->fileVersionLS, 0x0000007Bu);
    EXPECT_EQ(version->productVersionMS, 0x00050002u);
    EXPECT_EQ(version->language, 0x0409);
    EXPECT_EQ(version->codePage, 1200);
  }
}

TEST(PeVersion, NoVersionInformation) {
  PeImage withoutResource;
  withoutResource.withVersion = false;
  std::string notPe = PeImage{}.Build();
  // Overwriting the first byte destroys the leading "MZ".
  notPe[0] = 'X';
  std::string wrongMagic = PeImage{}.Build();
  // One byte of the otherwise valid image is changed, and Read has to refuse the result.
  wrongMagic[0x44 + 20] = 0x07;
  for (const std::string& bytes : {withoutResource.Build(), notPe, wrongMagic, std::string(),
                                   std::string("MZ"), std::string("plain text, no program")}) {
    EXPECT_FALSE(PeVersion::Read(bytes));
  }
}

TEST(PeVersion, TruncatedFilesGiveNothing) {
  for (const bool is64 : {false, true}) {
    PeImage fixture;
    fixture.is64 = is64;
    const std::string whole = fixture.Build();
    // Every proper prefix, from empty to one byte short, must fail. ASSERT stops at the first
    // length that reads, and the message names it.
    for (size_t length = 0; length < whole.size(); ++length) {
      ASSERT_FALSE(PeVersion::Read(std::string_view(whole).substr(0, length))) << length;
    }
  }
}

TEST(PeVersion, CorruptedFilesNeverCrash) {
  // The fixed seed makes all 3000 rounds repeatable. Each round overwrites four random bytes.
  std::mt19937 random(12);
  const std::string whole = PeImage{}.Build();
  int readable = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = whole;
    for (int flips = 0; flips < 4; ++flips) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    readable += PeVersion::Read(bytes).has_value();
  }
  // Most single-byte changes hit padding or data, so most files still read.
  EXPECT_GT(readable, 0);
}

// The default image carries version 6.1.40000.2 with language 0x0407, so the low word is 40000 <<
// 16 | 2. Both a missing file and a folder give nothing.
TEST(PeVersion, ReadsHostFiles) {
  testing::TempFolder folder;
  const std::string path = folder.Path() + "/sv.exe";
  std::ofstream(path, std::ios::binary) << PeImage{}.Build();
  const auto version = PeVersion::ReadFile(HostFileSystem::Host(), path);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->fileVersionMS, 0x00060001u);
  EXPECT_EQ(version->fileVersionLS, (40000u << 16) | 2u);
  EXPECT_EQ(version->language, 0x0407);
  EXPECT_FALSE(PeVersion::ReadFile(HostFileSystem::Host(), folder.Path() + "/missing.exe"));
  EXPECT_FALSE(PeVersion::ReadFile(HostFileSystem::Host(), folder.Path()));
}

}  // namespace
}  // namespace velmora
