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
    const auto folder = Ui::Get().PickFolder(title, start);
    if (folder) chosen = paths_.ToWindows(*folder).value_or("");
  });
  return chosen;
}

}  // namespace velmora
