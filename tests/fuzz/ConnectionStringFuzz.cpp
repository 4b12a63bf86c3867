#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSetup.h"
#include "db/ConnectionString.h"

// Any text: parsed or refused, never a crash; what parses writes a masked text that parses to
// the same keywords and values, passwords aside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = velmora::ConnectionString::Parse(text);
  if (!parsed) return 0;
  parsed->Database();
  parsed->IsJet();
  const auto again = velmora::ConnectionString::Parse(parsed->Masked());
  if (!again || again->Pairs().size() != parsed->Pairs().size() ||
      again->GetForm() != parsed->GetForm() || again->Database() != parsed->Database() ||
      again->User() != parsed->User()) {
    std::abort();
  }
  return 0;
}
