#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "report/ReportLines.h"

namespace velmora::testing {

using Lines = std::vector<std::string>;

// The three lines of a header.
inline Lines Head(const std::string& title) {
  return ReportLines::Of(title, "", true, false, true);
}

// Blocks of lines one after the other.
inline Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace velmora::testing
