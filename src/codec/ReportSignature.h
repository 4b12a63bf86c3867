#pragma once

#include <string>

namespace velmora {

// The signature a report travels with: the MD5 digest, as 32 upper-case hex digits, of exactly
// the Windows-1252 bytes that are posted of the report (one "?" for each character the code
// page lacks, as the post encodes it) followed by the 8-character key's bytes. The server
// hashes the bytes as they arrive, so the two agree whatever the report holds.
class ReportSignature {
 public:
  static std::string Of(const std::string& reportText, const std::string& key);
};

}  // namespace velmora
