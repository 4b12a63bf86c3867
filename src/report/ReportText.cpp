#include "report/ReportText.h"

#include "report/ReportLines.h"

namespace velmora {

void ReportText::AddItem(const std::string& iText, const std::string& iValue, bool iStatus,
                         bool iComment, bool iHeader) {
  for (auto& line : ReportLines::Of(iText, iValue, iStatus, iComment, iHeader)) {
    lines_.push_back(std::move(line));
  }
}

std::string ReportText::Joined() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace velmora
