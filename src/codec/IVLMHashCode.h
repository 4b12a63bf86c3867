#pragma once

#include <cstdint>
#include <string>

#include "base/Bytes.h"

namespace velmora {

// A hash function over texts (through the ANSI code page) and byte arrays. Digests are texts
// of bytes: one Windows-1252 character per digest byte.
class IVLMHashCode {
 public:
  virtual ~IVLMHashCode() = default;

  virtual std::string PublicSalt() const = 0;
  virtual void SetPublicSalt(const std::string& value) = 0;
  virtual std::string PrivateSalt() const = 0;
  virtual void SetPrivateSalt(const std::string& value) = 0;
  virtual void SaltGenerate(int32_t Bits) = 0;
  virtual std::string Hash(const std::string& Text) = 0;
  virtual std::string HashBA(const Bytes& Data) = 0;
  virtual bool Matching(const std::string& Text, const std::string& Digest) = 0;
  virtual bool MatchingBA(const Bytes& Data, const std::string& Digest) = 0;
  virtual int32_t HashSize() const = 0;
};

}  // namespace velmora
