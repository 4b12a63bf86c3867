/*
 * Times how fast a file reads and formats counts in readable units. Measure runs numbered passes.
 * Each Pass reads the file from its start in steps of kStep until its end, or until more than
 * kPassMilliseconds have passed, and writes one report line. It then waits via services_.waitUntil
 * until its second is over. Rate gives bytes per second from the position reached and the elapsed
 * ticks, formatted through bytes.
 */
#include "products/FileReadSpeed.h"

#include <array>

#include "base/FormatPicture.h"
#include "platform/app/AppObjects.h"

namespace velmora {
namespace {

// Reads start 1,024 bytes apart but each takes kBufferSize bytes, so neighbouring reads overlap by
// one byte.
constexpr int64_t kStep = 1024;
// One byte more than a step, as the measurement has always read.
constexpr size_t kBufferSize = 1025;
constexpr int64_t kPassMilliseconds = 1000;

std::string Rate(int64_t position, int64_t milliseconds) {
  return FileReadSpeed::bytes(
      1000.0 * static_cast<double>(position) / static_cast<double>(milliseconds), 1024,
      "Byte per sec.");
}

}  // namespace

std::string FileReadSpeed::bytes(double number, int32_t factor, const std::string& unit) {
  static constexpr std::array<const char*, 4> kPrefixes = {"k", "M", "G", "T"};
  size_t steps = 0;
  // E.g. with factor 1024: 2,500,000 becomes 2441.4 and then 2.38, shown as "2.38 M" before the
  // unit, while 512 is never divided and prints whole.
  while (number > 900 && steps < kPrefixes.size()) {
    number /= factor;
    ++steps;
  }
  const AppObjects* app = AppObjects::Current();
  const std::string separator = app ? app->DecimalSeparator() : ".";
  if (steps == 0) return FormatPicture(number, "0", separator) + " " + unit;
  return FormatPicture(number, "0.00", separator) + " " + kPrefixes[steps - 1] + unit;
}

void FileReadSpeed::Comment(const std::string& text) {
  if (report_) report_->AddItem(text, "", true, true, false);
}

void FileReadSpeed::Measure(const HostReadFile& file, int passes) {
  for (int pass = 1; pass <= passes; ++pass) Pass(file, pass);
}

void FileReadSpeed::Pass(const HostReadFile& file, int pass) {
  std::array<char, kBufferSize> buffer{};
  const std::string number = std::to_string(pass);
  const int64_t t0 = services_.tick();
  // position is one-based and each read starts at position - 1, so a pass stopped after n reads
  // reports 1 + n × 1,024 bytes.
  for (int64_t position = 1;; position += kStep) {
    const int64_t t1 = services_.tick();
    if (t0 + kPassMilliseconds < t1) {
      Comment(number + ") Size : " + Rate(position, t1 - t0));
      break;
    }
    // An empty file ends here before any read; equal ticks leave no time to divide by, hence the
    // text in place of a rate.
    if (position >= file.Length()) {
      Comment(number + ") Time : " + std::to_string(t1 - t0) + " => " +
              (t1 == t0 ? std::string("undetectable") : Rate(position, t1 - t0)));
      break;
    }
    file.ReadAt(position - 1, buffer.data(), buffer.size());
  }
  services_.waitUntil(t0 + kPassMilliseconds);
}

}  // namespace velmora
