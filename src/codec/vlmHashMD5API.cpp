/*
 * Computes MD5 digests of text or bytes with an MD5 algorithm fetched from OpenSSL, keeping the
 * 16-byte result in one buffer that the salt accessors also read and write. Hash turns text into
 * code-page bytes, Compute fills the buffer, and DigestText returns the raw bytes as code-page
 * text. The Matching methods compare that text.
 */
#include "codec/vlmHashMD5API.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <random>

#include "base/modErrorService.h"
#include "codec/CodePage.h"

namespace velmora {
namespace {

// MD5 of no bytes at all (RFC 1321); empty input never reaches the provider.
constexpr std::array<unsigned char, 16> kEmptyDigest = {
    0xD4, 0x1D, 0x8C, 0xD9, 0x8F, 0x00, 0xB2, 0x04, 0xE9, 0x80, 0x09, 0x98, 0xEC, 0xF8, 0x42, 0x7E};

// Appends the code of the most recent OpenSSL error, then clears the error queue so that a later
// failure reports its own code.
void LogFailure(const std::string& message) {
  modErrorService::WriteErrorLog("Error : " + message + " " +
                                 std::to_string(ERR_peek_last_error()) + "\r\n");
  ERR_clear_error();
}

}  // namespace

void vlmHashMD5API::ProviderRelease::operator()(evp_md_st* md) const {
  EVP_MD_free(md);
}

vlmHashMD5API::vlmHashMD5API() {
  AcquireProvider();
}

vlmHashMD5API::~vlmHashMD5API() = default;

// The algorithm is fetched once and kept; a failed fetch is logged and tried again on the next
// Compute.
bool vlmHashMD5API::AcquireProvider() {
  if (provider_) return true;
  provider_.reset(EVP_MD_fetch(nullptr, "MD5", nullptr));
  if (!provider_) LogFailure("Error during CryptAcquireContext");
  return static_cast<bool>(provider_);
}

bool vlmHashMD5API::Compute(const Bytes& data) {
  if (data.empty()) {
    digest_ = kEmptyDigest;
    return true;
  }
  if (!AcquireProvider()) return false;
  unsigned int size = 0;
  // The written size is also checked against 16, so digest_ counts as valid only when it is filled
  // completely.
  if (EVP_Digest(data.data(), data.size(), digest_.data(), &size, provider_.get(), nullptr) != 1 ||
      size != digest_.size()) {
    LogFailure("Error during CryptHashData");
    return false;
  }
  return true;
}

// The 16 raw digest bytes are converted through the code page, not spelled out in hexadecimal.
std::string vlmHashMD5API::DigestText() const {
  return CodePage::AnsiToUtf8(
      std::string_view(reinterpret_cast<const char*>(digest_.data()), digest_.size()));
}

std::string vlmHashMD5API::Hash(const std::string& Text) {
  // One byte per UTF-16 unit; units the code page lacks count as byte 0, so a character
  // outside the Basic Multilingual Plane gives two.
  return HashBA(CodePage::Utf16ToAnsi(CodePage::Utf8ToUtf16(Text), '\0'));
}

std::string vlmHashMD5API::HashBA(const Bytes& Data) {
  return Compute(Data) ? DigestText() : std::string();
}

bool vlmHashMD5API::Matching(const std::string& Text, const std::string& Digest) {
  const std::string digest = Hash(Text);
  // An empty digest means the provider failed, so a failure never matches, not even an empty
  // Digest.
  return !digest.empty() && digest == Digest;
}

bool vlmHashMD5API::MatchingBA(const Bytes& Data, const std::string& Digest) {
  const std::string digest = HashBA(Data);
  return !digest.empty() && digest == Digest;
}

std::string vlmHashMD5API::PublicSalt() const {
  return DigestText();
}

// Bytes past the 16th are dropped, and a shorter value is padded with zero bytes.
void vlmHashMD5API::SetPublicSalt(const std::string& value) {
  const Bytes bytes = CodePage::Utf8ToAnsi(value);
  digest_.fill(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), digest_.size()), digest_.begin());
}

// Bits is ignored: all 16 buffer bytes are drawn at random.
void vlmHashMD5API::SaltGenerate(int32_t /*Bits*/) {
  std::random_device source;
  std::uniform_int_distribution<int> byte(0, 255);
  for (auto& value : digest_) value = static_cast<unsigned char>(byte(source));
}

}  // namespace velmora
