#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSetup.h"
#include "db/ConnectionString.h"

// Any text: parsed or refused, never a crash; what parses writes a masked text that parses
// again, in OLE DB form to the same keywords and values, passwords aside.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = (velmora::fuzz::SilenceErrorLog(), true);
  (void)silenced;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = velmora::ConnectionString::Parse(text);
  if (!parsed) return 0;
  parsed->Database();
  parsed->IsJet();
  using Form = velmora::ConnectionString::Form;
  const std::string masked = parsed->Masked();
  if (masked.size() > velmora::ConnectionString::kMaxLength) return 0;
  const auto again = velmora::ConnectionString::Parse(masked);
  if (!again) std::abort();
  if (parsed->GetForm() == Form::OleDb && again->GetForm() != Form::OleDb) std::abort();
  if (again->GetForm() == parsed->GetForm() &&
      (again->Pairs().size() != parsed->Pairs().size() || again->Database() != parsed->Database() ||
       again->User() != parsed->User())) {
    std::abort();
  }
  return 0;
}
