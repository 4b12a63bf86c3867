#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Dates as the databases hold them: Jet day serials (days from 1899-12-30, the fraction the
// time of day) or ISO text. Read back they are ISO text, whichever way they were stored.
class DateValue {
 public:
  // "yyyy-mm-dd", with " hh:nn:ss" when the serial has a time of day.
  static std::string Text(double serial);
  // The serial of ISO text ("yyyy-mm-dd", optionally " hh:nn[:ss]" or "Thh:nn[:ss]") or of a
  // number; nothing for anything else or an impossible date.
  static std::optional<double> Serial(std::string_view text);
};

}  // namespace velmora
