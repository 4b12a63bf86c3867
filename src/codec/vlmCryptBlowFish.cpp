/*
 * Encrypts and decrypts byte arrays and strings with Blowfish in CBC mode, keyed through SetKey,
 * which rebuilds the P-array and S-boxes from the initial tables each time the key text changes.
 * EncryptByte puts a 12-byte header (two random words and the little-endian length) in front,
 * zero-pads to whole 8-byte blocks and chains each block through EncryptBlock. DecryptByte
 * reverses the chain through DecryptBlock, then checks the length field against the data size
 * before cutting off header and padding. Both walk the blocks through ForEachBlock, which raises
 * Progress; the string forms add code page conversion on both sides.
 */
#include "codec/vlmCryptBlowFish.h"

#include <random>

#include "base/VbError.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {

#include "codec/BlowfishTables.inc"

// The Blowfish block size in bytes; block words are read big-endian, while header words are
// little-endian.
constexpr size_t kBlock = 8;

uint32_t ReadBigEndian(const Bytes& data, size_t offset) {
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) word = word << 8 | static_cast<unsigned char>(data[offset + i]);
  return word;
}

void WriteBigEndian(Bytes& data, size_t offset, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) data[offset + i] = static_cast<char>(word >> (24 - 8 * i));
}

uint32_t ReadLittleEndian(const Bytes& data, size_t offset) {
  uint32_t word = 0;
  for (size_t i = 0; i < 4; ++i) {
    word |= static_cast<uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
  }
  return word;
}

void WriteLittleEndian(Bytes& data, size_t offset, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) data[offset + i] = static_cast<char>(word >> (8 * i));
}

}  // namespace

vlmCryptBlowFish::vlmCryptBlowFish() : p_(kInitialP), s_(kInitialS) {}

// The round function: the four bytes of x, high byte first, index the four S-boxes, whose entries
// are added, XORed and added again modulo 2^32.
uint32_t vlmCryptBlowFish::Round(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

// Sixteen rounds, two per pass, use subkeys p_[0] to p_[15]; p_[16] and p_[17] whiten the halves
// after the last round, and the halves are then exchanged for output.
void vlmCryptBlowFish::EncryptBlock(uint32_t& left, uint32_t& right) const {
  for (size_t i = 0; i < 16; i += 2) {
    left ^= p_[i];
    right ^= Round(left);
    right ^= p_[i + 1];
    left ^= Round(right);
  }
  left ^= p_[16];
  right ^= p_[17];
  std::swap(left, right);
}

// The same rounds with the subkeys in reverse order, p_[17] down to p_[2], then p_[1] and p_[0],
// so this inverts EncryptBlock under the same key.
void vlmCryptBlowFish::DecryptBlock(uint32_t& left, uint32_t& right) const {
  for (size_t i = 17; i > 1; i -= 2) {
    left ^= p_[i];
    right ^= Round(left);
    right ^= p_[i - 1];
    left ^= Round(right);
  }
  left ^= p_[1];
  right ^= p_[0];
  std::swap(left, right);
}

// An unchanged key text returns at once, so repeated calls with the same key skip the key schedule
// of 521 block encryptions (9 for the P-array, 512 for the S-boxes).
void vlmCryptBlowFish::SetKey(const std::string& value) {
  if (value == key_) return;
  key_ = value;
  p_ = kInitialP;
  s_ = kInitialS;
  const Bytes key = CodePage::Utf8ToAnsi(value);
  // An empty byte key leaves the unkeyed initial tables in place.
  if (key.empty()) return;
  size_t next = 0;
  for (auto& entry : p_) {
    uint32_t word = 0;
    // Key bytes are taken cyclically, four per P entry, big-endian: with the key "abc" the words
    // are "abca", "bcab", "cabc" and so on.
    for (size_t i = 0; i < 4; ++i, next = (next + 1) % key.size()) {
      word = word << 8 | static_cast<unsigned char>(key[next]);
    }
    entry ^= word;
  }
  // A zero block is encrypted over and over, each result replacing the next two P entries and then
  // the next two S-box entries, so later encryptions already use the entries just written.
  uint32_t left = 0;
  uint32_t right = 0;
  for (size_t i = 0; i < p_.size(); i += 2) {
    EncryptBlock(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (size_t i = 0; i < box.size(); i += 2) {
      EncryptBlock(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

// Only whole blocks are visited, so a tail shorter than 8 bytes is left untouched. Progress comes
// at offset 0 and whenever offset*100/size reaches a new whole percent (for 1600 bytes, every
// second block), and 100 is raised once at the end unless already raised. With size 0 the loop
// never divides and only 100 is raised.
void vlmCryptBlowFish::ForEachBlock(size_t size, const std::function<void(size_t)>& block) {
  int32_t nextPercent = 0;
  int32_t lastRaised = -1;
  const auto raise = [&](int32_t percent) {
    lastRaised = percent;
    if (Events.Progress) Events.Progress(percent);
  };
  for (size_t offset = 0; offset + kBlock <= size; offset += kBlock) {
    const auto percent = static_cast<int32_t>(offset * 100 / size);
    if (offset == 0 || percent >= nextPercent) {
      raise(percent);
      nextPercent = percent + 1;
    }
    block(offset);
  }
  if (lastRaised != 100) raise(100);
}

void vlmCryptBlowFish::EncryptByte(Bytes& Data, const std::string& Key) {
  if (!Key.empty()) SetKey(Key);
  const size_t length = Data.size();
  // Header and data are rounded up to whole blocks: 5 data bytes give 12 + 5 = 17, rounded to 24,
  // which leaves 7 bytes of zero padding.
  const size_t total = (kHeaderSize + length + kBlock - 1) / kBlock * kBlock;
  Data.insert(0, kHeaderSize, '\0');
  Data.resize(total, '\0');
  std::random_device source;
  std::uniform_int_distribution<uint32_t> random31(0, 0x7FFFFFFF);
  // Two random 31-bit words fill the first half of the header, so even with the zero vector the
  // first cipher block differs between runs on the same data, and through the chain every later
  // block does too.
  WriteLittleEndian(Data, 0, random31(source));
  WriteLittleEndian(Data, 4, random31(source));
  WriteLittleEndian(Data, 8, static_cast<uint32_t>(length));

  uint32_t previousLeft = 0;
  uint32_t previousRight = 0;
  ForEachBlock(total, [&](size_t offset) {
    // CBC: each plain block is XORed with the previous cipher block (zero before the first) before
    // encryption, and its cipher block becomes the next chaining value.
    uint32_t left = ReadBigEndian(Data, offset) ^ previousLeft;
    uint32_t right = ReadBigEndian(Data, offset + 4) ^ previousRight;
    EncryptBlock(left, right);
    WriteBigEndian(Data, offset, left);
    WriteBigEndian(Data, offset + 4, right);
    previousLeft = left;
    previousRight = right;
  });
}

void vlmCryptBlowFish::DecryptByte(Bytes& Data, const std::string& Key) {
  if (!Key.empty()) SetKey(Key);
  uint32_t previousLeft = 0;
  uint32_t previousRight = 0;
  ForEachBlock(Data.size(), [&](size_t offset) {
    // The cipher words are kept before the block is overwritten, because the next block's plain
    // text needs this block's cipher text.
    const uint32_t cipherLeft = ReadBigEndian(Data, offset);
    const uint32_t cipherRight = ReadBigEndian(Data, offset + 4);
    uint32_t left = cipherLeft;
    uint32_t right = cipherRight;
    DecryptBlock(left, right);
    WriteBigEndian(Data, offset, left ^ previousLeft);
    WriteBigEndian(Data, offset + 4, right ^ previousRight);
    previousLeft = cipherLeft;
    previousRight = cipherRight;
  });

  // The length is read from the decrypted header, and fewer than 12 bytes give -1. The padding
  // left after header and data must be 0 to 7 bytes: 24 bytes with length 5 leave 7 and pass,
  // while empty data throws.
  const int64_t length =
      Data.size() >= static_cast<size_t>(kHeaderSize) ? ReadLittleEndian(Data, 8) : -1;
  const int64_t padding = static_cast<int64_t>(Data.size()) - kHeaderSize - length;
  if (length < 0 || padding < 0 || padding >= static_cast<int64_t>(kBlock)) {
    throw VbError(kSizeDescriptorError, "Incorrect size descriptor in Blowfish decryption",
                  "vlmCryptBlowFish");
  }
  Data.erase(0, kHeaderSize);
  Data.resize(static_cast<size_t>(length));
}

std::string vlmCryptBlowFish::EncryptString(const std::string& Text, const std::string& Key) {
  // The text becomes code-page bytes, and the cipher bytes come back as code-page characters
  // converted to UTF-8, so DecryptString needs that same text to recover the bytes.
  Bytes data = CodePage::Utf8ToAnsi(Text);
  EncryptByte(data, Key);
  return CodePage::AnsiToUtf8(data);
}

std::string vlmCryptBlowFish::DecryptString(const std::string& Text, const std::string& Key) {
  Bytes data = CodePage::Utf8ToAnsi(Text);
  DecryptByte(data, Key);
  return CodePage::AnsiToUtf8(data);
}

// Sixteen random bytes, each 0 to 255, become the key text through AnsiToUtf8; SetKey turns them
// back into bytes for the schedule.
void vlmCryptBlowFish::GenerateRNDKey() {
  std::random_device source;
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes key(16, '\0');
  for (auto& c : key) c = static_cast<char>(byte(source));
  SetKey(CodePage::AnsiToUtf8(key));
}

void vlmCryptBlowFish::KeyGeneration(int32_t& BitCount) {
  GenerateRNDKey();
  // Sixteen key bytes of eight bits each.
  BitCount = 128;
}

}  // namespace velmora
