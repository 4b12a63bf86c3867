#pragma once

#include <cstdint>
#include <string>

#include "platform/files/HostReadFile.h"
#include "products/ProbeServices.h"
#include "report/IReport.h"

namespace velmora {

// How fast a file reads: passes that read it in steps of 1,024 bytes until its end or for at
// most a second, each followed by a wait until its second is over, so that the next pass does
// not profit from the previous one's rush.
class FileReadSpeed {
 public:
  FileReadSpeed(IReport* report, const ProbeServices& services)
      : report_(report), services_(services) {}

  // One comment line per pass: "i) Time : ms => rate" when the end was reached, "i) Size :
  // rate" when the second was over first.
  void Measure(const HostReadFile& file, int passes);

  // A count in readable units: divided by `factor` while above 900, at most four times, then
  // with two decimals and the prefix (k, M, G, T) before the unit; undivided as a whole number.
  static std::string bytes(double number, int32_t factor, const std::string& unit);

 private:
  void Pass(const HostReadFile& file, int pass);
  void Comment(const std::string& text);

  IReport* report_;
  const ProbeServices& services_;
};

}  // namespace velmora
