/*
 * Builds one message from a fixed label, a NUL, the file name, a NUL and the file's bytes, and
 * passes it to Ed25519 to sign or check.
 */
#include "codec/DownloadSignature.h"

#include "codec/Ed25519.h"

namespace velmora {

// A name never holds a NUL, so name and bytes cannot be shifted into each other.
Bytes DownloadSignature::Message(std::string_view name, std::string_view bytes) {
  Bytes message("VelmoraST download");
  message += '\0';
  message += name;
  message += '\0';
  message += bytes;
  return message;
}

std::optional<Bytes> DownloadSignature::Sign(std::string_view privateKeyHex, std::string_view name,
                                             std::string_view bytes) {
  // Sign gives nothing and Verify gives false for such a name, because Message itself does not
  // check.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  return Ed25519::Sign(privateKeyHex, Message(name, bytes));
}

bool DownloadSignature::Verify(std::string_view publicKeyHex, std::string_view name,
                               std::string_view bytes, std::string_view signature) {
  if (name.find('\0') != std::string_view::npos) return false;
  return Ed25519::Verify(publicKeyHex, Message(name, bytes), signature);
}

}  // namespace velmora
