/*
 * Tests the Blowfish codec at three levels: bare 64-bit blocks against known-answer cases and
 * against OpenSSL's libcrypto, the byte container that EncryptByte and DecryptByte build around a
 * payload, and the string and key helpers on top. The container tests fix its size, its CBC layout
 * with a length descriptor, its error on a wrong key and its progress events. Keys are passed as
 * UTF-8 text made from raw key bytes with CodePage::AnsiToUtf8, so every test that starts from
 * bytes converts them first.
 */
#include "codec/vlmCryptBlowFish.h"

#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <random>

#include "base/VbError.h"
#include "codec/CodePage.h"
#include "codec/vlmCodeHex.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A key given as hexadecimal bytes, as the key text that stands for them.
std::string KeyText(const std::string& hex) {
  // DeCodeS2B turns the hex digits into bytes and AnsiToUtf8 turns those into the text SetKey
  // takes; the cases match only if SetKey reads that text back as the same bytes.
  return CodePage::AnsiToUtf8(vlmCodeHex().DeCodeS2B(hex));
}

uint32_t Word(const std::string& hex) {
  return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
}

TEST(vlmCryptBlowFish, PublishedTestVectors) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
  };
  for (const auto& c : cases) {
    vlmCryptBlowFish cipher;
    cipher.SetKey(KeyText(c.key));
    const std::string plain = c.plain;
    // The first eight hex digits are the left half and the rest the right, so plain
    // 0123456789ABCDEF gives left 0x01234567 and right 0x89ABCDEF.
    uint32_t left = Word(plain.substr(0, 8));
    uint32_t right = Word(plain.substr(8));
    cipher.EncryptBlock(left, right);
    char text[17];
    // %08X keeps leading zeros, so both halves print as eight upper-case digits and the
    // 16-character text compares directly with the expected cipher text.
    std::snprintf(text, sizeof text, "%08X%08X", left, right);
    EXPECT_STREQ(text, c.cipher) << c.key;
    cipher.DecryptBlock(left, right);
    EXPECT_EQ(left, Word(plain.substr(0, 8)));
    EXPECT_EQ(right, Word(plain.substr(8)));
  }
}

TEST(vlmCryptBlowFish, AgreesWithLibcryptoForRandomKeys) {
  // A fixed seed makes the fifty keys and their blocks the same on every run, so a failure can be
  // repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    // random() % 72 gives 0 to 71, so key lengths run from 1 to 72 bytes.
    Bytes key(1 + random() % 72, '\0');
    for (auto& c : key) c = static_cast<char>(random());
    BF_KEY reference;
    BF_set_key(&reference, static_cast<int>(key.size()),
               reinterpret_cast<unsigned char*>(key.data()));
    vlmCryptBlowFish cipher;
    cipher.SetKey(CodePage::AnsiToUtf8(key));
    for (int block = 0; block < 10; ++block) {
      BF_LONG data[2] = {static_cast<BF_LONG>(random()), static_cast<BF_LONG>(random())};
      uint32_t left = data[0];
      uint32_t right = data[1];
      // BF_encrypt works on data in place, so afterwards data holds the reference cipher halves.
      BF_encrypt(data, &reference);
      cipher.EncryptBlock(left, right);
      ASSERT_EQ(left, data[0]) << "key length " << key.size();
      ASSERT_EQ(right, data[1]);
    }
  }
}

TEST(vlmCryptBlowFish, ContainerSizes) {
  vlmCryptBlowFish cipher;
  // Each pair is payload size and container size: one 8-byte block plus the 4-byte length and the
  // payload, rounded up to whole blocks, e.g. 5 bytes give 8 + 16 = 24 and 13 give 8 + 24 = 32.
  for (const auto& [plain, encrypted] :
       {std::pair<size_t, size_t>{0, 16}, {1, 16}, {4, 16}, {5, 24}, {12, 24}, {13, 32}}) {
    Bytes data(plain, 'x');
    cipher.EncryptByte(data, "key");
    EXPECT_EQ(data.size(), encrypted) << plain;
    cipher.DecryptByte(data, "key");
    EXPECT_EQ(data, Bytes(plain, 'x'));
  }
  EXPECT_EQ(cipher.SizeEstimate(1000), 12);
}

TEST(vlmCryptBlowFish, RandomBytesRoundTrip) {
  std::mt19937 random(6);
  vlmCryptBlowFish cipher;
  // Sizes step by 7 from 0 to 595; since 7 and 8 share no factor, the payload length hits every
  // remainder modulo 8.
  for (size_t size = 0; size < 600; size += 7) {
    Bytes key(1 + random() % 20, '\0');
    for (auto& c : key) c = static_cast<char>(random());
    Bytes data(size, '\0');
    for (auto& c : data) c = static_cast<char>(random());
    Bytes packed = data;
    cipher.EncryptByte(packed, CodePage::AnsiToUtf8(key));
    ASSERT_EQ(packed.size() % 8, 0u);
    // A second instance decrypts, so nothing but the key may carry over from the encrypting one.
    vlmCryptBlowFish other;
    other.DecryptByte(packed, CodePage::AnsiToUtf8(key));
    ASSERT_EQ(packed, data) << size;
  }
}

TEST(vlmCryptBlowFish, ContainerLayoutUnderCbc) {
  vlmCryptBlowFish cipher;
  Bytes data = "hello";
  cipher.EncryptByte(data, "key");
  // Undo the chaining by hand with the bare cipher.
  Bytes plain(data.size(), '\0');
  // The hand decoding chains from a zero block, so it only reads correctly if the container's
  // first block is chained from zero too.
  uint32_t previous[2] = {0, 0};
  for (size_t offset = 0; offset < data.size(); offset += 8) {
    uint32_t words[2];
    for (int w = 0; w < 2; ++w) {
      words[w] = 0;
      for (int i = 0; i < 4; ++i)
        words[w] = words[w] << 8 | static_cast<unsigned char>(data[offset + 4 * w + i]);
    }
    uint32_t left = words[0];
    uint32_t right = words[1];
    cipher.DecryptBlock(left, right);
    // Each decrypted block is XORed with the previous cipher block, which is why the raw words,
    // not the decrypted halves, are kept at the end of the loop.
    const uint32_t out[2] = {left ^ previous[0], right ^ previous[1]};
    for (int w = 0; w < 2; ++w) {
      for (int i = 0; i < 4; ++i)
        plain[offset + 4 * w + i] = static_cast<char>(out[w] >> (24 - 8 * i));
    }
    previous[0] = words[0];
    previous[1] = words[1];
  }
  // After the first block comes the payload length as four little-endian bytes, here 5, then the
  // payload and zero padding: 4 + 5 + 7 = 16 bytes.
  EXPECT_EQ(plain.substr(8), "\x05\x00\x00\x00hello"s + std::string(7, '\0'));
  // Of the first block only the top bits of bytes 3 and 7 are checked; both must be clear.
  EXPECT_EQ(static_cast<unsigned char>(plain[3]) & 0x80, 0);
  EXPECT_EQ(static_cast<unsigned char>(plain[7]) & 0x80, 0);
}

TEST(vlmCryptBlowFish, EqualTextsEncryptDifferently) {
  vlmCryptBlowFish cipher;
  cipher.SetKeyEnCrypt("Schlüssel");
  const std::string first = cipher.EnCrypt("Kundendaten");
  const std::string second = cipher.EnCrypt("Kundendaten");
  // The same text and key give different results, so EnCrypt must vary something per call, yet
  // both still decrypt.
  EXPECT_NE(first, second);
  EXPECT_EQ(cipher.DeCrypt(first), "Kundendaten");
  EXPECT_EQ(cipher.DecryptString(second, "Schlüssel"), "Kundendaten");
  EXPECT_EQ(cipher.KeyDeCrypt(), "Schlüssel");
}

TEST(vlmCryptBlowFish, WrongKeyFailsWithTheSizeDescriptorError) {
  vlmCryptBlowFish cipher;
  const std::string encrypted = cipher.EncryptString("geheim", "right");
  try {
    // The test expects a wrong key to surface as the size descriptor error rather than as wrong
    // text.
    cipher.DecryptString(encrypted, "wrong");
    FAIL() << "no error";
  } catch (const VbError& error) {
    EXPECT_EQ(error.Number(), vlmCryptBlowFish::kSizeDescriptorError);
    EXPECT_EQ(error.Description(), "Incorrect size descriptor in Blowfish decryption");
  }
  Bytes tooShort = "1234567";
  // Seven bytes are less than one 8-byte block, and DecryptByte refuses them with a VbError.
  EXPECT_THROW(cipher.DecryptByte(tooShort, "right"), VbError);
}

TEST(vlmCryptBlowFish, SettingTheSameKeyTwiceKeepsTheSchedule) {
  vlmCryptBlowFish cipher;
  cipher.SetKey("twice");
  cipher.SetKey("twice");
  // The test expects an empty key argument to use the key SetKey left, as the fresh instance
  // reading the result with twice shows.
  const std::string encrypted = cipher.EncryptString("text", "");
  vlmCryptBlowFish fresh;
  EXPECT_EQ(fresh.DecryptString(encrypted, "twice"), "text");
}

TEST(vlmCryptBlowFish, ProgressEndsWithOneHundredExactlyOnce) {
  for (const size_t size : {0, 5, 100, 10000}) {
    vlmCryptBlowFish cipher;
    std::vector<int32_t> seen;
    cipher.Events.Progress = [&](int32_t percent) { seen.push_back(percent); };
    Bytes data(size, 'p');
    // data is encrypted and then decrypted in place, so the decrypt pass gets the container, not
    // the p bytes.
    for (const bool encrypt : {true, false}) {
      seen.clear();
      encrypt ? cipher.EncryptByte(data, "k") : cipher.DecryptByte(data, "k");
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.front(), 0);
      EXPECT_EQ(seen.back(), 100);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 100), 1);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      // Sorted with no equal neighbours means strictly increasing, so no percentage is reported
      // twice.
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
      if (size == 10000) {
        EXPECT_EQ(seen.size(), 101u);
      }
    }
  }
}

TEST(vlmCryptBlowFish, KeyGeneration) {
  vlmCryptBlowFish cipher;
  int32_t bits = 0;
  // KeyGeneration writes the key size into bits: 128 bits, which is 16 bytes once the UTF-8 key
  // text is turned back into ANSI bytes.
  cipher.KeyGeneration(bits);
  EXPECT_EQ(bits, 128);
  const std::string first = cipher.Key();
  EXPECT_EQ(CodePage::Utf8ToAnsi(first).size(), 16u);
  cipher.GenerateRNDKey();
  EXPECT_NE(cipher.Key(), first);
  const std::string encrypted = cipher.EnCrypt("x");
  vlmCryptBlowFish other;
  EXPECT_EQ(other.DecryptString(encrypted, cipher.Key()), "x");
}

}  // namespace
}  // namespace velmora
