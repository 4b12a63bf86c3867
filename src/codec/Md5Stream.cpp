/*
 * Keeps one libcrypto MD5 context per object, fed by Update. Bytes finalizes a copy, so the stream
 * stays open and more data can follow. Any libcrypto failure throws std::runtime_error.
 */
#include "codec/Md5Stream.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmora {

void Md5Stream::Release::operator()(evp_md_ctx_st* context) const {
  EVP_MD_CTX_free(context);
}

Md5Stream::Md5Stream() : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
}

Md5Stream::Md5Stream(const Md5Stream& other) : context_(EVP_MD_CTX_new()) {
  if (!context_ || EVP_MD_CTX_copy_ex(context_.get(), other.context_.get()) != 1) {
    throw std::runtime_error("cannot copy an MD5 digest");
  }
}

Md5Stream::~Md5Stream() = default;

void Md5Stream::Update(std::string_view data) {
  // Empty pieces skip the call, so updating with nothing never throws.
  if (!data.empty() && EVP_DigestUpdate(context_.get(), data.data(), data.size()) != 1) {
    throw std::runtime_error("MD5 failed");
  }
}

std::string Md5Stream::Bytes() const {
  // Finalizing ends a context, so it is done on a copy made by the copy constructor.
  const Md5Stream copy(*this);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(copy.context_.get(), digest, &size) != 1) {
    throw std::runtime_error("MD5 failed");
  }
  return std::string(reinterpret_cast<const char*>(digest), size);
}

}  // namespace velmora
