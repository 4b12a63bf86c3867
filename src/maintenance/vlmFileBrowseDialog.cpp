#include "maintenance/vlmFileBrowseDialog.h"

#include "base/Guard.h"
#include "platform/host/Ui.h"

namespace velmora {

std::string vlmFileBrowseDialog::ShowBrowseForFolder(int32_t, const std::string& preselected,
                                                     const std::string& title, int32_t, int32_t,
                                                     int32_t) {
  Guard guard("vlmFileBrowseDialog", "ShowBrowseForFolder", this);
  std::string chosen;
  guard.Do([&] {
    const std::string start = preselected.empty() ? "" : paths_.ToHost(preselected).value_or("");
    // Without a preselection the picker opens above the drives, as it opens on the desktop.
    const auto folder = Ui::Get().PickFolder(title, start, paths_.DevicesFolder());
    // The folder of the drives is no folder of the machine, as the desktop is none.
    if (folder && !paths_.IsDevicesFolder(*folder)) chosen = paths_.ToWindows(*folder).value_or("");
  });
  return chosen;
}

}  // namespace velmora
