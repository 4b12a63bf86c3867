#include "platform/files/modMainHash.h"

#include "codec/CodePage.h"
#include "codec/Md5Stream.h"
#include "codec/vlmCodeHex.h"

namespace velmora::modMain {

// Read in pieces: a file of any size costs one piece of memory.
std::string Hash(const vlmFileUtility& files, const std::string& PathName) {
  Md5Stream md5;
  bool read = false;
  const bool whole = files.FilePieces(PathName, [&md5, &read](std::string_view piece) {
    md5.Update(piece);
    read = true;
    return true;
  });
  // A file that failed while it was read has no hash: part of it would pass for all of it.
  if (!whole && read) return "";
  return vlmCodeHex().EnCode(CodePage::AnsiToUtf8(md5.Bytes()), true);
}

}  // namespace velmora::modMain
