#pragma once

#include <string>
#include <vector>

namespace velmora {

// The report line format: what one AddItem call adds to a report.
class ReportLines {
 public:
  static std::vector<std::string> Of(const std::string& iText, const std::string& iValue,
                                     bool iStatus, bool iComment, bool iHeader);
  // A header title centred in equals signs to 80 columns.
  static std::string Header(const std::string& title);
};

}  // namespace velmora
