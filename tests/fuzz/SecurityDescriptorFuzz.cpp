#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/security/SecurityDescriptor.h"

// Both directions: whatever parses, as SDDL or as binary, converts back to itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (const auto fromText = velmora::SecurityDescriptor::FromSddl(input)) {
    const auto again = velmora::SecurityDescriptor::FromSddl(fromText->ToSddl());
    if (!again || !(*again == *fromText)) std::abort();
    const auto binary = velmora::SecurityDescriptor::FromBytes(fromText->ToBytes());
    if (!binary || binary->ToSddl() != fromText->ToSddl()) std::abort();
  }
  if (const auto fromBytes = velmora::SecurityDescriptor::FromBytes(input)) {
    const auto again = velmora::SecurityDescriptor::FromBytes(fromBytes->ToBytes());
    if (!again || again->ToSddl() != fromBytes->ToSddl()) std::abort();
  }
  return 0;
}
