/*
 * Computes the answer the general component expects and the random challenges it sends.
 * SignedCreator answers by running privIdentify on the challenge it receives, so its answer
 * matches the component's comparison.
 */
#include "platform/maker/modVLMSecurity.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/maker/ISignedCreator.h"

namespace velmora {
namespace modVLMSecurity {

std::string privIdentify(const std::string& challenge) {
  static constexpr char kTable[] = "Velmora-Gen-7Q2M-K9X4-Sortiva-Karomat";
  static constexpr size_t kTableSize = sizeof kTable - 1;
  uint32_t folded = 0x2F6A9D13u;
  for (size_t i = 0; i < challenge.size(); ++i) {
    const auto c = static_cast<uint8_t>(challenge[i]);
    const auto t = static_cast<uint8_t>(kTable[(i * 7 + c) % kTableSize]);
    // Each byte mixes in itself, a table character chosen by its position and value, and its
    // index; then the result is multiplied and rotated left by 5.
    folded = (folded ^ (c + (t << 8) + static_cast<uint32_t>(i))) * 0x01000193u;
    folded = (folded << 5) | (folded >> 27);
  }
  char answer[16];
  // %08X pads to exactly eight digits; for example, a folded value of 0x1A becomes 0000001A.
  std::snprintf(answer, sizeof answer, "%08X", folded);
  return answer;
}

std::string RandomHex(size_t count) {
  std::random_device source;
  std::string digits;
  // The device output modulo 16 picks one of the sixteen digits.
  for (size_t i = 0; i < count; ++i) digits += "0123456789ABCDEF"[source() % 16];
  return digits;
}

}  // namespace modVLMSecurity

void SignedCreator::Identify(std::string& pIdentStr) {
  pIdentStr = modVLMSecurity::privIdentify(pIdentStr);
}

}  // namespace velmora
