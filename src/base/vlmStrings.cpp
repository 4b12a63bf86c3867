#include "base/vlmStrings.h"

#include "base/FormatPicture.h"
#include "base/Guard.h"
#include "base/VbError.h"

namespace velmora {
namespace {

constexpr double kThreshold = 900;
constexpr int kMaxSteps = 5;
// A fifth step is out of reach of a 32-bit count with a factor of 1000; it would be peta.
constexpr std::string_view kPrefixes = "kMGTP";

}  // namespace

std::string vlmStrings::FormatBytes(int64_t iBytes, std::string_view iUnit, int32_t iFactor) {
  Guard guard{"vlmStrings", "FormatBytes", this};
  double value = static_cast<double>(iBytes);
  int steps = 0;
  while (value > kThreshold && steps < kMaxSteps && !guard.Left()) {
    guard.Do([&] {
      if (iFactor == 0) throw VbError(vbErr::DivisionByZero, "Division by zero", "VelmoraST");
      value /= iFactor;
    });
    ++steps;
  }
  if (guard.Left()) return {};
  if (steps == 0) return FormatPicture(value, "0", decimalSeparator_) + " " + std::string(iUnit);
  return FormatPicture(value, "0.00", decimalSeparator_) + " " + kPrefixes[steps - 1] +
         std::string(iUnit);
}

}  // namespace velmora
