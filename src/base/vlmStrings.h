#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Small text helpers; the application keeps one instance.
class vlmStrings {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  explicit vlmStrings(std::string decimalSeparator = ".")
      : decimalSeparator_(std::move(decimalSeparator)) {}

  // A count with a decimal prefix: 100000000, "Bit/s", 1000 gives "100.00 MBit/s". Counts take
  // 64 bits, so that a link speed of 2.2 Gbit/s and more is not shown negative.
  std::string FormatBytes(int64_t iBytes, std::string_view iUnit, int32_t iFactor);

 private:
  std::string decimalSeparator_;
};

}  // namespace velmora
