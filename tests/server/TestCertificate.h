#pragma once

#include <string>

namespace velmora::testing {

// A self-signed certificate for 127.0.0.1 and localhost with its P-256 key, both PEM, valid for
// a day: made for the test that uses it, never stored beyond its temporary folder.
struct TestCertificate {
  std::string certificate;
  std::string key;
  // The SHA-256 of the certificate's public key (DER), in Base64: how a browser is told to
  // trust it.
  std::string publicKeyDigest;

  // Throws std::runtime_error when OpenSSL cannot make it.
  static TestCertificate Make();
};

}  // namespace velmora::testing
