#include "platform/files/modMainHash.h"

#include "codec/CodePage.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmHashMD5API.h"

namespace velmora::modMain {

std::string Hash(const vlmFileUtility& files, const std::string& PathName) {
  int32_t length = -1;
  int32_t start = 1;
  const std::string text = files.FileString(PathName, length, start);
  vlmHashMD5API md5;
  vlmCodeHex hex;
  return hex.EnCode(md5.HashBA(CodePage::Utf8ToAnsi(text)), true);
}

}  // namespace velmora::modMain
