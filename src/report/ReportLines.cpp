/*
 * Turns one report item into text. A header becomes a blank line, its title between runs of equals
 * signs, and another blank line; any other item becomes one marked line. Every non-blank line
 * passes through SecretMask::Urls.
 */
#include "report/ReportLines.h"

#include "base/SecretMask.h"
#include "base/Trim.h"
#include "base/Utf8Text.h"

namespace velmora {

namespace {
constexpr size_t kWidth = 80;
}  // namespace

std::string ReportLines::Header(const std::string& title) {
  const std::string trimmed(Trim(title, " "));
  // Length is taken with Utf8Text::Length, not std::string::size.
  const size_t length = Utf8Text::Length(trimmed);
  // Titles of 77 or more characters get a single "=" on each side, which also keeps kWidth -
  // length from wrapping below zero. For example, "SV Files" (8) gets 36 signs on each side.
  if (length >= kWidth - 3) return "= " + trimmed + " =";
  const std::string side((kWidth - length) / 2, '=');
  return side + " " + trimmed + " " + side;
}

std::vector<std::string> ReportLines::Of(const std::string& iText, const std::string& iValue,
                                         bool iStatus, bool iComment, bool iHeader) {
  // Addresses keep their passwords out of the report, its window and whatever is posted.
  if (iHeader) return {"", SecretMask::Urls(Header(iText)), ""};
  // Example: Status("Computer-ID", "123456789", true) gives "ok-Computer-ID : 123456789"; an empty
  // value leaves out " : ".
  const std::string marker = iComment ? "  -" : iStatus ? "ok-" : ">>-";
  return {SecretMask::Urls(marker + iText + (iValue.empty() ? "" : " : " + iValue))};
}

}  // namespace velmora
