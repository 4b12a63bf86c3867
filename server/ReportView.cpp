/*
 * Renders a report as escaped, fixed-pitch HTML. The text is split into lines, with a trailing CR
 * removed. Each line becomes a section header, a marked failed line or plain text. Headers also go
 * into a jump list placed above the text. `SectionTitle` accepts a line only when equal runs of
 * '=' and a blank on each side enclose a non-blank title.
 */
#include "ReportView.h"

#include <vector>

#include "HotlinePage.h"

namespace velmora::server {

std::optional<std::string> ReportView::SectionTitle(std::string_view line) {
  const size_t left = line.find_first_not_of('=');
  const size_t right = line.find_last_not_of('=');
  // Rejects a line with no leading '=' (left 0), no non-'=' character at all (npos), or no
  // trailing '='.
  if (left == 0 || left == std::string_view::npos || right + 1 == line.size()) return std::nullopt;
  // As wide on both sides, with a blank between the signs and the title.
  if (line.size() - 1 - right != left || line[left] != ' ' || line[right] != ' ') {
    return std::nullopt;
  }
  // For that example: substr(4, 9-3-1) = "Setup".
  const std::string_view title = line.substr(left + 1, right - left - 1);
  const size_t start = title.find_first_not_of(' ');
  // A blank title is refused, and so is one of only '=' and blanks. "== = ==" gives the title "=",
  // which is rejected.
  if (start == std::string_view::npos || title.find_first_not_of("= ") == std::string_view::npos) {
    return std::nullopt;
  }
  // Inner blanks are trimmed as well: "==  Setup  ==" yields "Setup".
  return std::string(title.substr(start, title.find_last_not_of(' ') - start + 1));
}

std::string ReportView::Html(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes the rest of the text. A final "\n" adds no empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  std::string jumps;
  std::string body;
  int sections = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // A header stands between empty lines.
    const bool apart =
        i > 0 && lines[i - 1].empty() && i + 1 < lines.size() && lines[i + 1].empty();
    // Once kMaxSections headers are found, later lines are not checked and stay plain text.
    const auto title = apart && sections < kMaxSections ? SectionTitle(line) : std::nullopt;
    if (title) {
      const std::string anchor = "abschnitt-" + std::to_string(++sections);
      jumps += "<li><a href=\"#" + anchor + "\">" + HotlinePage::Escape(*title) + "</a></li>";
      // The body keeps the whole line, equals signs included; only the title enters the jump list.
      body += "<span class=\"section\" id=\"" + anchor + "\">" + HotlinePage::Escape(line) +
              "</span>\n";
    } else if (line.starts_with(">>-")) {
      body += "<mark class=\"failed\">" + HotlinePage::Escape(line) + "</mark>\n";
    } else {
      body += HotlinePage::Escape(line) + "\n";
    }
  }
  // A report without headers gets no navigation block.
  const std::string nav =
      jumps.empty() ? ""
                    : "<nav class=\"sections\"><h2>Abschnitte</h2><ul>" + jumps + "</ul></nav>\n";
  return nav + "<pre class=\"report\">" + body + "</pre>\n";
}

}  // namespace velmora::server
