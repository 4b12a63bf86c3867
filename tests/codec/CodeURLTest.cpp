#include "codec/vlmCodeURL.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(vlmCodeURL, EscapesEverythingButLettersAndDigits) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"a b&c", "a+b%26c"}, {"x-y.z", "x%2Dy%2Ez"},         {"_*~", "%5F%2A%7E"},
      {"AZaz09", "AZaz09"}, {"\x00\xFF\x80"s, "%00%FF%80"}, {"", ""},
  };
  vlmCodeURL url;
  for (const auto& c : cases) EXPECT_EQ(url.EnCodeB2S(c.bytes), c.text) << c.text;
}

TEST(vlmCodeURL, Decodes) {
  const struct {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"a+b%26c", "a b&c"},
      {"a%2bb", "a+b"},
      {"a%2Bb", "a+b"},
      {"%00x", "\x00x"s},
      {"abc%2", ""},
      {"abc%G1", ""},
      {"%", ""},
      {"", ""},
      {"a b-c", "a b-c"},
      {"\u00E4", "\xE4"},
      {"%E4%FC", "\xE4\xFC"},
  };
  vlmCodeURL url;
  for (const auto& c : cases) EXPECT_EQ(url.DeCodeS2B(c.text), c.bytes) << c.text;
}

TEST(vlmCodeURL, RandomBytesRoundTrip) {
  std::mt19937 random(11);
  vlmCodeURL url;
  url.SetEncodingBufferIncreaseInterval(3);
  for (size_t size = 0; size < 2000; size += 37) {
    Bytes data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    EXPECT_EQ(url.DeCodeS2B(url.EnCodeB2S(data)), data) << size;
  }
  EXPECT_EQ(url.DeCode(url.EnCode("Grüße & mehr", true), true), "Grüße & mehr");
}

TEST(vlmCodeURL, BufferIntervalIgnoresTwoOrLess) {
  vlmCodeURL url;
  EXPECT_EQ(url.EncodingBufferIncreaseInterval(), 1024);
  url.SetEncodingBufferIncreaseInterval(2);
  EXPECT_EQ(url.EncodingBufferIncreaseInterval(), 1024);
  url.SetEncodingBufferIncreaseInterval(3);
  EXPECT_EQ(url.EncodingBufferIncreaseInterval(), 3);
}

}  // namespace
}  // namespace velmora
