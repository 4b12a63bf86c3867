#include "platform/host/Ui.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<Ui*> installed{nullptr};
}  // namespace

Ui* Ui::Current() {
  return installed.load();
}

void Ui::Install(Ui* ui) {
  installed.store(ui);
}

}  // namespace velmora
