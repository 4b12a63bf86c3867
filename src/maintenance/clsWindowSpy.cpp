/*
 * Searches the desktop's top-level windows for the first whose title matches a Like pattern and
 * reports its id.
 */
#include "maintenance/clsWindowSpy.h"

#include "base/Like.h"
#include "base/Utf8Text.h"

namespace velmora {

bool clsWindowSpy::FindApplicationByTitleWithWildCard(const std::string& pattern,
                                                      uint32_t& handle) {
  if (!desktop_) return false;
  for (const HostDesktop::Window& window : desktop_->TopLevelWindows()) {
    if (Like(Utf8Text::Left(window.title, 255), pattern)) {
      // Kept for Handle as well as given back.
      handle_ = window.id;
      handle = window.id;
      return true;
    }
  }
  return false;
}

}  // namespace velmora
