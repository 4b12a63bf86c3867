/*
 * Checks that RegistryData encodes text as null-terminated UTF-16LE, a list of texts as such items
 * plus one closing null, and numbers as little-endian bytes, and that its decoders read such data
 * back even when the null is missing or a byte is left over.
 */
#include "platform/registry/RegistryData.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(RegistryData, EncodesAsTheRegistryStores) {
  EXPECT_EQ(RegistryData::String("Grüße"), "G\0r\0\xFC\0\xDF\0e\0\0\0"s);
  EXPECT_EQ(RegistryData::String(""), "\0\0"s);
  // Each item carries its own two-byte null and the list adds one more: a (2) + null (2) + bc (4)
  // + null (2) + closing null (2) gives the 12 bytes expected.
  EXPECT_EQ(RegistryData::MultiString({"a", "bc"}), "a\0\0\0b\0c\0\0\0\0\0"s);
  EXPECT_EQ(RegistryData::MultiString({}), "\0\0"s);
  EXPECT_EQ(RegistryData::Dword(0x01020304), "\x04\x03\x02\x01"s);
  EXPECT_EQ(RegistryData::Number(0x0102030405060708ull, 8), "\x08\x07\x06\x05\x04\x03\x02\x01"s);
}

TEST(RegistryData, DecodesWhatWasStored) {
  const struct {
    Bytes data;
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {RegistryData::String("Grüße"), "Grüße", {"Grüße"}},
      {RegistryData::MultiString({"eins", "", "drei"}), "eins\0\0drei"s, {"eins", "", "drei"}},
      {"a\0b\0"s, "ab", {"ab"}},    // without a null
      {"a\0b\0\0"s, "ab", {"ab"}},  // an odd last byte
      {"", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegistryData::Text(c.data), c.text);
    EXPECT_EQ(RegistryData::Items(c.data), c.items);
  }
  EXPECT_EQ(RegistryData::NumberOf("\x04\x03\x02\x01"s, 4), 0x01020304u);
  EXPECT_EQ(RegistryData::NumberOf("\x04\x03"s, 4), 0x0304u);
  EXPECT_EQ(RegistryData::NumberOf("\x04\x03\x02\x01\xFF"s, 4), 0x01020304u);
}

}  // namespace
}  // namespace velmora
