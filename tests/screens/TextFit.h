#pragma once

#include <string>
#include <vector>

class QWidget;

namespace velmora::testing {

// Measures every text a window paints with the font it paints in: each must lie whole inside
// its own control (in width and in height) and inside the control's parent, and a label's text
// must stay clear of the controls beside it. Controls hidden in the window are not measured.
class TextFit {
 public:
  // One line per text that does not fit, naming the window, the control and the text.
  static std::vector<std::string> Problems(const QWidget& window);
};

}  // namespace velmora::testing
