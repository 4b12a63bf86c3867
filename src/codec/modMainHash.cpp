/*
 * Reads the whole file into memory in binary mode, hashes it with vlmHashMD5API and writes the
 * digest through vlmCodeHex's ANSI mode.
 */
#include "codec/modMainHash.h"

#include <fstream>
#include <iterator>

#include "codec/vlmCodeHex.h"
#include "codec/vlmHashMD5API.h"

namespace velmora::modMain {

std::string Hash(const std::string& PathName) {
  std::ifstream file(PathName, std::ios::binary);
  const Bytes contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  vlmHashMD5API md5;
  vlmCodeHex hex;
  return hex.EnCode(md5.HashBA(contents), true);
}

}  // namespace velmora::modMain
