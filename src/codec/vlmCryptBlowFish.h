#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "base/Bytes.h"
#include "codec/IVLMCryptString.h"

namespace velmora {

// Blowfish (64-bit blocks, 16 rounds) in CBC mode with a zero initialisation vector, over a
// container of two random words, the little-endian data length, the data and zero padding
// to a whole block.
class vlmCryptBlowFish : public IVLMCryptString {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    std::function<void(int32_t Percent)> Progress;
  };
  EventList Events;

  static constexpr int32_t kSizeDescriptorError = static_cast<int32_t>(0x80040000);

  vlmCryptBlowFish();

  std::string EnCrypt(const std::string& Text) override { return EncryptString(Text, ""); }
  std::string DeCrypt(const std::string& Text) override { return DecryptString(Text, ""); }
  std::string KeyEnCrypt() const override { return key_; }
  void SetKeyEnCrypt(const std::string& value) override { SetKey(value); }
  std::string KeyDeCrypt() const override { return key_; }
  void SetKeyDeCrypt(const std::string& value) override { SetKey(value); }
  void KeyGeneration(int32_t& BitCount) override;
  int32_t SizeEstimate(int32_t /*Length*/) override { return kHeaderSize; }

  // Encrypts in place; an empty key keeps the current one.
  void EncryptByte(Bytes& Data, const std::string& Key);
  // Decrypts in place. Throws VbError kSizeDescriptorError when the length field does not fit
  // the data (a wrong key or damaged data).
  void DecryptByte(Bytes& Data, const std::string& Key);
  std::string EncryptString(const std::string& Text, const std::string& Key);
  std::string DecryptString(const std::string& Text, const std::string& Key);

  const std::string& Key() const { return key_; }
  void SetKey(const std::string& value);
  // A random key of 16 characters.
  void GenerateRNDKey();

  // The bare cipher on one block, as two big-endian words.
  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

 private:
  static constexpr int32_t kHeaderSize = 12;

  uint32_t Round(uint32_t x) const;
  // Calls `block` for each block offset, raising Progress as the offsets pass whole percents.
  void ForEachBlock(size_t size, const std::function<void(size_t)>& block);

  std::array<uint32_t, 18> p_;
  std::array<std::array<uint32_t, 256>, 4> s_;
  std::string key_;
};

}  // namespace velmora
