#pragma once

#include "platform/app/AppObjects.h"

namespace velmora {

// The main window's resets of single product settings: the print lists' stored printers, the
// online browser's first-start setup, the product-management product's stored login.
class SettingsResets {
 public:
  explicit SettingsResets(AppObjects& app) : app_(app) {}

  void PrintlistPrinterSettingsReset();
  void TAVSetupFinishedReset();
  void ResetSavedLogin();

 private:
  AppObjects& app_;
};

}  // namespace velmora
