#include "codec/ReportSignature.h"

#include "codec/CodePage.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmHashMD5API.h"

namespace velmora {

std::string ReportSignature::Of(const std::string& reportText, const std::string& key) {
  // The key is hashed as the report hash always took it: through the character table.
  const Bytes posted =
      CodePage::Utf8ToAnsi(reportText) + CodePage::Utf16ToAnsi(CodePage::Utf8ToUtf16(key), '\0');
  return vlmCodeHex().EnCode(vlmHashMD5API().HashBA(posted), true);
}

}  // namespace velmora
