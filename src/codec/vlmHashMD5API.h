#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "codec/IVLMHashCode.h"

struct evp_md_st;

namespace velmora {

// MD5 (RFC 1321) through the platform's cryptographic provider (OpenSSL's libcrypto).
class vlmHashMD5API : public IVLMHashCode {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  vlmHashMD5API();
  ~vlmHashMD5API() override;

  // Both salts are one 16-byte value that shares the digest buffer: it takes no part in any
  // digest and the next digest replaces it.
  std::string PublicSalt() const override;
  void SetPublicSalt(const std::string& value) override;
  std::string PrivateSalt() const override { return PublicSalt(); }
  void SetPrivateSalt(const std::string& value) override { SetPublicSalt(value); }
  void SaltGenerate(int32_t Bits) override;

  // The digest, or an empty text when the provider failed (the failure is logged).
  std::string Hash(const std::string& Text) override;
  std::string HashBA(const Bytes& Data) override;
  bool Matching(const std::string& Text, const std::string& Digest) override;
  bool MatchingBA(const Bytes& Data, const std::string& Digest) override;
  int32_t HashSize() const override { return 128; }

 private:
  using Digest = std::array<unsigned char, 16>;

  bool AcquireProvider();
  bool Compute(const Bytes& data);
  std::string DigestText() const;

  struct ProviderRelease {
    void operator()(evp_md_st* md) const;
  };
  std::unique_ptr<evp_md_st, ProviderRelease> provider_;
  Digest digest_{};
};

}  // namespace velmora
