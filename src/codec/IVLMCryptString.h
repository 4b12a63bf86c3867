#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Symmetric encryption of texts; encrypted texts are texts of bytes (one Windows-1252
// character per byte).
class IVLMCryptString {
 public:
  virtual ~IVLMCryptString() = default;

  virtual std::string EnCrypt(const std::string& Text) = 0;
  virtual std::string DeCrypt(const std::string& Text) = 0;
  virtual std::string KeyEnCrypt() const = 0;
  virtual void SetKeyEnCrypt(const std::string& value) = 0;
  virtual std::string KeyDeCrypt() const = 0;
  virtual void SetKeyDeCrypt(const std::string& value) = 0;
  virtual void KeyGeneration(int32_t& BitCount) = 0;
  virtual int32_t SizeEstimate(int32_t Length) = 0;
};

}  // namespace velmora
