/*
 * Checks that an Ed25519 signature made with a generated hex key pair verifies only for the
 * unchanged message, signature and public key, and that malformed keys and wrong-size signatures
 * give no result or false.
 */
#include "codec/Ed25519.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Ed25519, SignAndVerify) {
  const auto keys = Ed25519::Generate();
  ASSERT_TRUE(keys);
  // 64 hex digits hold a 32-byte public key, while the signature below is 64 raw bytes.
  EXPECT_EQ(keys->publicKeyHex.size(), 64u);
  const auto signature = Ed25519::Sign(keys->privateKeyHex, "remote maintenance program");
  ASSERT_TRUE(signature);
  EXPECT_EQ(signature->size(), 64u);
  EXPECT_TRUE(Ed25519::Verify(keys->publicKeyHex, "remote maintenance program", *signature));
  EXPECT_FALSE(Ed25519::Verify(keys->publicKeyHex, "remote maintenance program!", *signature));
  Bytes damaged = *signature;
  // Flipping one bit of the signature must make it fail.
  damaged[10] = static_cast<char>(damaged[10] ^ 1);
  EXPECT_FALSE(Ed25519::Verify(keys->publicKeyHex, "remote maintenance program", damaged));
  const auto other = Ed25519::Generate();
  EXPECT_FALSE(Ed25519::Verify(other->publicKeyHex, "remote maintenance program", *signature));
}

TEST(Ed25519, MalformedKeysAndSignatures) {
  EXPECT_FALSE(Ed25519::Sign("abc", "x"));
  EXPECT_FALSE(Ed25519::Sign(std::string(64, 'z'), "x"));
  EXPECT_FALSE(Ed25519::Verify(std::string(64, '0'), "x", std::string(63, '\0')));
  EXPECT_FALSE(Ed25519::Verify("", "x", std::string(64, '\0')));
}

}  // namespace
}  // namespace velmora
