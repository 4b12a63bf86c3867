/*
 * Keeps a report's lines in order without a window, joins them with CR LF as a saved report holds
 * them, and proposes a file name from the current date and time.
 */
#include "report/ReportText.h"

#include <cstdio>

#include "base/DateTime.h"
#include "report/ReportLines.h"

namespace velmora {

void ReportText::AddItem(const std::string& iText, const std::string& iValue, bool iStatus,
                         bool iComment, bool iHeader) {
  // The lines ReportLines::Of makes of one item are moved onto the end in the order it returns
  // them.
  for (auto& line : ReportLines::Of(iText, iValue, iStatus, iComment, iHeader)) {
    lines_.push_back(std::move(line));
  }
}

std::string ReportText::Joined(const std::vector<std::string>& lines) {
  std::string text;
  // The last line ends in CR LF as well; an empty list gives an empty string.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ReportText::ProposedFileName() {
  const DateTime now = DateTime::Now();
  char name[80];
  // Each field is zero-padded to a fixed width, so names of one year sort by time.
  std::snprintf(name, sizeof name, "VLMProt %04d%02d%02d %02d%02d%02d.log", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  return name;
}

}  // namespace velmora
