/*
 * Wraps libcrypto's EVP interface for Ed25519, with keys passed as 64 hex digits. RawKey checks
 * and decodes them to 32 raw bytes. Each Sign or Verify call builds its own key object and digest
 * context, and the unique_ptr deleters free them on every return path. Generate reads the raw
 * private and public halves out of a new key and writes them as hex through vlmCodeHex. No state
 * is shared between calls.
 */
#include "codec/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

#include "codec/vlmCodeHex.h"

namespace velmora {
namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Length and digits are checked first because the hex decoder reads a pair only up to its first
// non-digit and does not fail, so 63 digits or a "g" would otherwise still give a key.
std::optional<Bytes> RawKey(std::string_view hex) {
  if (hex.size() != 2 * kKeySize) return {};
  for (const char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  }
  return vlmCodeHex().DeCodeS2B(std::string(hex));
}

std::string Hex(const unsigned char* bytes, size_t size) {
  return vlmCodeHex().EnCodeB2S(Bytes(reinterpret_cast<const char*>(bytes), size));
}

}  // namespace

std::optional<Ed25519::KeyPair> Ed25519::Generate() {
  const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) return {};
  unsigned char raw[kKeySize];
  size_t size = sizeof raw;
  KeyPair pair;
  if (EVP_PKEY_get_raw_private_key(key.get(), raw, &size) != 1 || size != kKeySize) return {};
  pair.privateKeyHex = Hex(raw, size);
  // The first read overwrote size with the length it wrote, so it is reset before the public half
  // is read.
  size = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1 || size != kKeySize) return {};
  pair.publicKeyHex = Hex(raw, size);
  return pair;
}

std::optional<Bytes> Ed25519::Sign(std::string_view privateKeyHex, std::string_view data) {
  const auto raw = RawKey(privateKeyHex);
  if (!raw) return {};
  const Key key(EVP_PKEY_new_raw_private_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
  const Context context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return {};
  }
  Bytes signature(kSignatureSize, '\0');
  size_t size = signature.size();
  // Ed25519 takes no separate digest, so the whole message goes into one EVP_DigestSign call, and
  // the length must come back as 64.
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
      size != kSignatureSize) {
    return {};
  }
  return signature;
}

bool Ed25519::Verify(std::string_view publicKeyHex, std::string_view data,
                     std::string_view signature) {
  const auto raw = RawKey(publicKeyHex);
  // A signature of any length other than 64 is refused before libcrypto is called.
  if (!raw || signature.size() != kSignatureSize) return false;
  const Key key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
  const Context context(EVP_MD_CTX_new());
  if (!key || !context ||
      EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1;
}

}  // namespace velmora
