#include "codec/vlmCompZlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "codec/CodePage.h"
#include "support/ErrorLogSandbox.h"

namespace velmora {
namespace {

using namespace std::string_literals;

Bytes Inflated(const Bytes& stream, size_t size) {
  Bytes out(size, '\0');
  uLongf length = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
            Z_OK);
  out.resize(length);
  return out;
}

Bytes Deflated(const Bytes& data) {
  uLongf length = compressBound(data.size());
  Bytes out(length, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &length,
           reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(length);
  return out;
}

class ZlibTest : public ::testing::Test {
 protected:
  testing::ErrorLogSandbox sandbox_;
  vlmCompZlib zlib_;
};

TEST_F(ZlibTest, LengthTagThenZlibStream) {
  const Bytes compressed = CodePage::Utf8ToAnsi(zlib_.Compress("abc", 0, true));
  ASSERT_GT(compressed.size(), 6u);
  EXPECT_EQ(compressed.substr(0, 4), "\x03\x00\x00\x00"s);
  EXPECT_EQ(Inflated(compressed.substr(4), 3), "abc");
  EXPECT_EQ(compressed.substr(4), Deflated("abc"));
}

TEST_F(ZlibTest, WithoutTagTheStreamStartsWithItsHeader) {
  zlib_.SetAddLengthTag(false);
  Bytes data = "abc";
  zlib_.CompressBA(data, 9);
  EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x78);
  int32_t length = 3;
  zlib_.DeCompressBytes(data, length);
  EXPECT_EQ(data, "abc");
}

TEST_F(ZlibTest, TextsRoundTrip) {
  std::string everyAnsiCharacter;
  for (int byte = 1; byte < 256; ++byte) {
    everyAnsiCharacter += CodePage::AnsiToUtf8(Bytes(1, static_cast<char>(byte)));
  }
  for (const std::string& text : {"abc"s, everyAnsiCharacter, std::string(100000, 'x')}) {
    EXPECT_EQ(zlib_.DeCompress(zlib_.Compress(text, 0, true), true), text);
  }
  EXPECT_EQ(zlib_.Compress("", 0, true), "");
  EXPECT_EQ(zlib_.DeCompress("", true), "");
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(ZlibTest, RandomBytesRoundTrip) {
  std::mt19937 random(3);
  for (const bool tagged : {true, false}) {
    zlib_.SetAddLengthTag(tagged);
    for (size_t size = 0; size < 5000; size += 97) {
      Bytes data(size, '\0');
      for (auto& c : data) c = static_cast<char>(random() % (size % 7 + 1));
      Bytes packed = data;
      zlib_.CompressBA(packed, 0);
      int32_t length = static_cast<int32_t>(size);
      zlib_.DeCompressBytes(packed, length);
      ASSERT_EQ(packed, data) << size << (tagged ? " tagged" : "");
    }
  }
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(ZlibTest, EmptyArrayStillCarriesATag) {
  Bytes data;
  zlib_.CompressBA(data, 0);
  EXPECT_EQ(data.substr(0, 4), "\x00\x00\x00\x00"s);
  zlib_.DeCompressBA(data);
  EXPECT_EQ(data, "");
  EXPECT_TRUE(sandbox_.Entries().empty());
}

TEST_F(ZlibTest, DamagedDataGivesNothingAndIsLogged) {
  const Bytes good = "\x05\x00\x00\x00"s + Deflated("hello");
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"truncated stream", good.substr(0, good.size() - 3)},
      {"tag too small", "\x04\x00\x00\x00"s + good.substr(4)},
      {"tag too large", "\x06\x00\x00\x00"s + good.substr(4)},
      {"absurd tag", "\xFF\xFF\xFF\xFF"s + good.substr(4)},
      {"tag beyond any ratio", "\x00\x00\x10\x00"s + good.substr(4)},
      {"no tag at all", "\x05\x00"s},
      {"garbage", "\x05\x00\x00\x00garbage!"s},
  };
  for (const auto& c : cases) {
    Bytes data = c.data;
    zlib_.DeCompressBA(data);
    EXPECT_EQ(data, "") << c.what;
  }
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), std::size(cases));
  EXPECT_NE(entries[3].find("The length tag asks for 4294967295 bytes"), std::string::npos);
  EXPECT_NE(entries[3].find("Components\tvlmCompZlib\r\nProcedure\tDeCompressBytes\r\n"),
            std::string::npos);

  Bytes data = good;
  zlib_.DeCompressBA(data);
  EXPECT_EQ(data, "hello");
}

TEST_F(ZlibTest, BothSidesMustAgreeOnTheTag) {
  Bytes data = "some text that is longer than twelve bytes";
  zlib_.CompressBA(data, 0);
  zlib_.SetAddLengthTag(false);
  int32_t length = 0;
  zlib_.DeCompressBytes(data, length);
  EXPECT_EQ(data, "");
  EXPECT_EQ(sandbox_.Entries().size(), 1u);
}

TEST_F(ZlibTest, LevelsAndModes) {
  EXPECT_EQ(zlib_.LevelMinimum(), 0);
  EXPECT_EQ(zlib_.LevelMaximum(), 0);
  EXPECT_EQ(zlib_.LevelStandard(), 0);
  for (const int32_t mode : {1, 2, 4, 8}) EXPECT_TRUE(zlib_.Supported(mode)) << mode;
  for (const int32_t mode : {0, 3, 16, -1}) EXPECT_FALSE(zlib_.Supported(mode)) << mode;
  Bytes fast = std::string(1000, 'a');
  Bytes best = fast;
  zlib_.CompressBA(fast, 1);
  zlib_.CompressBA(best, 9);
  EXPECT_EQ(fast, best);
}

}  // namespace
}  // namespace velmora
