/*
 * Finds the Windows Installer registrations of the maker's products in the local machine's
 * registry and deletes those the user confirms. Products walks each user's UserData Products keys,
 * decoding packed codes into braced ones and reading each DisplayName, and IsCandidate filters by
 * brand words in that name. Remove turns the braced code back into its packed form and gathers
 * every key or value naming it into one list handed to DeleteTogether. RemoveSetupSV drives the
 * loop, asking about each product and counting successful removals.
 */
#include "maintenance/SetupCleanup.h"

#include <algorithm>

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "maintenance/PackedGuid.h"
#include "platform/files/GermanErrorText.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";
constexpr const char* kInstaller = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";
constexpr const char* kUserData =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData";
constexpr const char* kClasses = "SOFTWARE\\Classes\\Installer";
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Where 32-bit setups keep their uninstall entry on a 64-bit machine.
constexpr const char* kUninstall32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Case-sensitive substring test; callers fold the text first where case must not matter.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One message per count: 1 and 0 have their own wording, any other number is written out, e.g. 3
// gives "3 Setup-Informationen wurden entfernt."
std::string CountMessage(int count) {
  if (count == 1) return "Eine Setup-Information wurden entfernt.";
  if (count == 0) return "Es wurden KEINE Setup-Informationen entfernt.";
  return std::to_string(count) + " Setup-Informationen wurden entfernt.";
}

}  // namespace

bool SetupCleanup::IsCandidate(const std::string& description) {
  // The brand words are looked for in the folded text, "Sortiva" in the text as written; a
  // description containing "fluvero" is rejected even when a brand word matches.
  const std::string folded = FoldCase(description);
  const bool brand = Contains(folded, "karomat") || Contains(folded, "velmora") ||
                     Contains(folded, "qdxpro") || Contains(description, "Sortiva");
  return brand && !Contains(folded, "fluvero");
}

std::vector<std::string> SetupCleanup::Subkeys(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  Registry& registry = app_.MachineRegistry();
  // Enumeration stops at the first index EnumKey does not answer with 0, so the names are those
  // found before the end or the first error.
  for (uint32_t i = 0; registry.EnumKey(hkey::LocalMachine, path, i, name) == 0; ++i) {
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> SetupCleanup::Values(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  uint32_t type = 0;
  Bytes data;
  Registry& registry = app_.MachineRegistry();
  // Only the names are kept; type and data go into scratch variables.
  for (uint32_t i = 0; registry.EnumValue(hkey::LocalMachine, path, i, name, type, data) == 0;
       ++i) {
    names.push_back(name);
  }
  return names;
}

std::vector<SetupCleanup::Product> SetupCleanup::Products() {
  std::vector<Product> products;
  vlmRegistry registry(app_.MachineRegistry());
  for (const std::string& user : Subkeys(kUserData)) {
    const std::string folder = std::string(kUserData) + "\\" + user + "\\Products";
    for (const std::string& packed : Subkeys(folder)) {
      // A subkey name that does not decode as a packed code is skipped.
      const auto code = PackedGuid::ToBraced(packed);
      // A product registered for several users is one product: its removal takes all of them.
      const bool listed = std::any_of(products.begin(), products.end(), [&](const Product& known) {
        return code && known.IdentifyingNumber == *code;
      });
      if (!code || listed) continue;
      RegistryArgs args;
      args.MainKey = hkey::LocalMachine;
      args.KeyPath = folder + "\\" + packed + "\\InstallProperties";
      args.WriteBack = 0;
      // A missing DisplayName gives an empty description, which IsCandidate never accepts.
      products.push_back({registry.Value("DisplayName", "", args), *code});
    }
  }
  return products;
}

// An upgrade code or a component lists its products as values named by their packed codes; one
// left with none goes along.
void SetupCleanup::RemoveListings(const std::string& folder, const std::string& packed,
                                  std::vector<Registry::Deletion>& deletions) {
  for (const std::string& name : Subkeys(folder)) {
    const std::string path = folder + "\\" + name;
    const std::vector<std::string> values = Values(path);
    // Values are matched against the packed code without regard to case.
    const bool listed = std::any_of(values.begin(), values.end(), [&](const std::string& value) {
      return FoldCase(value) == FoldCase(packed);
    });
    if (!listed) continue;
    // E.g. a component whose only value is this product's code and which has no subkeys loses its
    // whole key; with a second product's value beside it, only this code's value is deleted.
    if (values.size() == 1 && Subkeys(path).empty()) {
      deletions.push_back({path, {}});
    } else {
      deletions.push_back({path, packed});
    }
  }
}

int32_t SetupCleanup::Remove(const Product& product) {
  const auto packed = PackedGuid::ToPacked(product.IdentifyingNumber);
  // A code that cannot be packed removes nothing.
  if (!packed) return winerror::InvalidParameter;
  std::vector<Registry::Deletion> deletions;
  for (const std::string& user : Subkeys(kUserData)) {
    const std::string folder = std::string(kUserData) + "\\" + user;
    // Each user's copy of the product key and that user's component listings are collected.
    deletions.push_back({folder + "\\Products\\" + *packed, {}});
    RemoveListings(folder + "\\Components", *packed, deletions);
  }
  deletions.push_back({std::string(kClasses) + "\\Products\\" + *packed, {}});
  deletions.push_back({std::string(kClasses) + "\\Features\\" + *packed, {}});
  RemoveListings(std::string(kClasses) + "\\UpgradeCodes", *packed, deletions);
  RemoveListings(std::string(kInstaller) + "\\UpgradeCodes", *packed, deletions);
  // The uninstall entries are keyed by the braced code, in both the native and the 32-bit view.
  deletions.push_back({std::string(kUninstall) + "\\" + product.IdentifyingNumber, {}});
  deletions.push_back({std::string(kUninstall32) + "\\" + product.IdentifyingNumber, {}});
  // All collected deletions go to the registry in one call, whose code is returned unchanged.
  return app_.MachineRegistry().DeleteTogether(hkey::LocalMachine, deletions);
}

// The installer's registration is read from the machine's registry and removed there itself:
// nothing is downloaded or started, so no download is asked for.
void SetupCleanup::RemoveSetupSV(const std::string& caption) {
  Guard guard(kComponent, "RemoveSetupSV");
  Ui& ui = Ui::Get();
  ui.SetMainCaption("testing WMI ...");
  ui.RepaintMain();
  ui.SetCursor(Ui::Cursor::Busy);
  ui.SetMainCaption(caption);
  int count = 0;
  // A product the user declines is skipped without counting; only a removal answered with 0 raises
  // the count.
  guard.Do([&] {
    ui.SetMainCaption("Suche Software ...");
    for (const Product& product : Products()) {
      if (!IsCandidate(product.Description)) continue;
      if (ui.MessageBox("Sollen die Setup-Informationen für die Applikation " +
                            product.Description + " entfernt werden?",
                        "", Ui::Buttons::YesNo) != Ui::Answer::Yes) {
        continue;
      }
      const int32_t error = Remove(product);
      if (error == 0) {
        ++count;
        continue;
      }
      std::string reason = GermanErrorText::ForWindows(error);
      // The registry's own denial text, when it has one, is appended to the Windows error text.
      if (const std::string denial = app_.MachineRegistry().LastDenialReason(); !denial.empty()) {
        reason += " " + denial;
      }
      ui.MessageBox("Die Setup-Informationen für die Applikation " + product.Description +
                        " konnten nicht entfernt werden: " + reason,
                    "", Ui::Buttons::Ok, Ui::Icon::Critical);
    }
  });
  ui.SetMainCaption(caption);
  // The count is reported after the caption is restored, in a Do of its own apart from the loop.
  guard.Do([&] { ui.MessageBox(CountMessage(count)); });
  ui.SetCursor(Ui::Cursor::Default);
}

}  // namespace velmora
