/*
 * Checks vlmGUID's text and byte forms against one fixed identifier, and that new identifiers are
 * random version 4 values that do not repeat. The fixed byte array is compared against the
 * ToString forms, ToHex and a round trip through ToByteArray.
 */
#include "platform/host/vlmGUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace velmora {
namespace {

const vlmGUID::ByteArray kKnown = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                   0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(vlmGUID, TextForms) {
  const vlmGUID guid(kKnown);
  const struct {
    int32_t format;
    const char* text;
  } cases[] = {
      {1, "00112233445566778899AABBCCDDEEFF"},       {2, "00112233-4455-6677-8899-AABBCCDDEEFF"},
      {3, "{00112233-4455-6677-8899-AABBCCDDEEFF}"}, {4, "(00112233-4455-6677-8899-AABBCCDDEEFF)"},
      {0, "{00112233-4455-6677-8899-AABBCCDDEEFF}"}, {-7, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
  };
  // Formats 1 to 4 each have their own text; 0 and a negative format both fall back to the braced
  // form of format 3.
  for (const auto& c : cases) EXPECT_EQ(guid.ToString(c.format), c.text) << c.format;
  // ToHex keeps the bytes in stored order, while ToString reorders the first three groups, so the
  // two texts differ.
  EXPECT_EQ(guid.ToHex(), "33221100554477668899AABBCCDDEEFF");
  EXPECT_EQ(guid.ToByteArray(), kKnown);
}

TEST(vlmGUID, NewIdentifiersAreRandomVersion4AndNeverRepeat) {
  const std::regex canonical(
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  // A thousand fresh values must all match the version 4 pattern, and the set catches any repeat.
  for (int i = 0; i < 1000; ++i) {
    const vlmGUID guid;
    const std::string text = guid.ToString(3);
    EXPECT_TRUE(std::regex_match(text, canonical)) << text;
    EXPECT_TRUE(seen.insert(text).second) << text;
  }
}

TEST(vlmGUID, NewGUIDReplacesTheIdentifier) {
  vlmGUID guid(kKnown);
  // NewGUID both replaces the object's own identifier and returns it as text in the given format,
  // 32 characters for format 1.
  const std::string fresh = guid.NewGUID(1);
  EXPECT_EQ(fresh.size(), 32u);
  EXPECT_EQ(fresh, guid.ToString(1));
  EXPECT_NE(guid.ToByteArray(), kKnown);
  // NewGUIDObj yields a separate object whose identifier differs from this one's.
  EXPECT_NE(guid.NewGUIDObj()->ToString(3), guid.ToString(3));
}

}  // namespace
}  // namespace velmora
