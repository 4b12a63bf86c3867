#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::server {

// A report as the hotline reads it: fixed pitch, lines of failed findings (">>-") marked, and a
// jump list of its sections (the header lines, a title centred in equals signs).
class ReportView {
 public:
  // The title of a section's header line; nothing for other lines.
  static std::optional<std::string> SectionTitle(std::string_view line);
  // At most this many sections get an anchor and a place in the jump list.
  static constexpr int kMaxSections = 200;
  // The jump list and the text, escaped; the sections' anchors are "abschnitt-1", "-2", …. A
  // header line counts only between empty lines, as the report writes it.
  static std::string Html(std::string_view text);
};

}  // namespace velmora::server
