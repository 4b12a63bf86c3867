#pragma once

#include <string>

namespace velmora {

// Where every finding of the system goes: one call, one or three report lines.
class IReport {
 public:
  virtual ~IReport() = default;
  // A header (`iHeader`), or a line "marker text[ : value]" with the marker "  -" for a
  // comment, "ok-" for a finding in order (`iStatus` true), ">>-" otherwise.
  virtual void AddItem(const std::string& iText, const std::string& iValue, bool iStatus,
                       bool iComment, bool iHeader) = 0;
};

}  // namespace velmora
