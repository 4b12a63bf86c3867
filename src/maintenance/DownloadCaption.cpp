/*
 * Adds the character count of each arrived chunk to a running total, and shows that total in
 * kilobytes with two decimals as the main window's caption.
 */
#include "maintenance/DownloadCaption.h"

#include "base/FormatPicture.h"
#include "base/Utf8Text.h"
#include "platform/host/Ui.h"

namespace velmora {

void DownloadCaption::PackageArrived(std::string_view chunk, bool& /*doNotAdd*/) {
  characters_ += static_cast<int64_t>(Utf8Text::Length(chunk));
  const double kilobytes = static_cast<double>(characters_) / 1024;
  Ui::Get().SetMainCaption(
      "Download: " + FormatPicture(Variant(kilobytes), "0.00", decimalSeparator_) + " KByte");
}

}  // namespace velmora
