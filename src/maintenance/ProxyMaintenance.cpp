/*
 * Holds the main window's proxy repairs. CorrectProxy reads the current user's ProxyOverride,
 * merges in four local entries through AddToProxyBypass, writes the list back and reports the
 * result. DeleteProxy asks, has the chosen product's class delete the product's stored proxy
 * login, and reports the result. TextsOf supplies each product's question, confirmation and name.
 */
#include "maintenance/ProxyMaintenance.h"

#include "base/GetWordX.h"
#include "base/Guard.h"
#include "base/Like.h"
#include "base/TextCompare.h"
#include "platform/host/Ui.h"
#include "platform/registry/vlmRegistry.h"
#include "products/clsVLMFV.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMSortiva.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "formMain";

struct ProductTexts {
  const char* question;
  const char* done;
  const char* name;
};

// Any value other than Karomat or Sortiva gets Fluvero's texts.
ProductTexts TextsOf(ProxyMaintenance::Product product) {
  switch (product) {
    case ProxyMaintenance::Product::Karomat:
      return {"Are you sure you want to delete your Karomat proxy password?",
              "Karomat proxy password deleted.", "Karomat"};
    case ProxyMaintenance::Product::Sortiva:
      return {"Are you sure you want to delete your Sortiva proxy password?",
              "Sortiva proxy password deleted.", "Sortiva"};
    default:
      return {"Are you sure you want to delete your Fluvero proxy password?",
              "Fluvero proxy password deleted.", "Fluvero"};
  }
}

}  // namespace

// Both the entry and the list are lower-cased, and each ";"-separated list entry is tried as a
// Like pattern. With the list "*.corp;LOCALHOST" and the entry "localhost", the second list entry
// matches and nothing is appended.
void ProxyMaintenance::AddToProxyBypass(std::string& list, std::string& entry) {
  entry = FoldCase(entry);
  std::string rest = FoldCase(list);
  std::string unused = "<NULL>";
  while (!rest.empty()) {
    if (Like(entry, GetWordX(rest, ";", unused))) return;
  }
  list += ";" + entry;
}

void ProxyMaintenance::CorrectProxy() {
  Guard guard(kComponent, "CorrectProxy");
  Ui& ui = Ui::Get();
  if (ui.MessageBox("Are you sure you want to bypass the proxy for localhost?", "",
                    Ui::Buttons::OkCancel) != Ui::Answer::Ok) {
    return;
  }
  vlmRegistry registry(app_.MachineRegistry());
  vlmRegistry::Args args;
  args.MainKey = hkey::CurrentUser;
  args.KeyPath = kSettingsKey;
  // The error is cleared before the read, so the check below sees only this read.
  registry.LastErrorClear();
  std::string list = registry.Value("ProxyOverride", "", args);
  // A list that is there but cannot be read is never replaced.
  std::string failure;
  // A missing value counts as an empty list. Any other read error is reported, and nothing is
  // written.
  if (registry.LastErrorCode() != 0 && registry.LastErrorCode() != winerror::FileNotFound) {
    failure = registry.LastErrorString();
  } else {
    // The entry is a fresh copy on each pass, because AddToProxyBypass lower-cases it in place.
    for (std::string entry : {"local", "localhost", "127.0.0.1", "<local>"}) {
      guard.Do([&] { AddToProxyBypass(list, entry); });
    }
    failure = registry.WriteText("ProxyOverride", args, list);
  }
  ui.MessageBox(failure.empty() ? "Proxy override for local host completed."
                                : "Proxy override for local host failed: " + failure);
}

std::string ProxyMaintenance::DeleteProxyParams(Product product) const {
  // Without probes, this reason is returned and shown as the failure.
  if (!probes_) return "the products cannot be reached";
  switch (product) {
    case Product::Karomat:
      return clsVLMKaromat(*probes_).DeleteProxyParams();
    case Product::Sortiva:
      return clsVLMSortiva(*probes_).DeleteProxyParams();
    default:
      return clsVLMFV(*probes_).DeleteProxyParams();
  }
}

void ProxyMaintenance::DeleteProxy(Product product) {
  // The guard's name carries the product's short code: KR, SV or FV.
  Guard guard(kComponent, std::string("DeleteProxy") + (product == Product::Karomat   ? "KR"
                                                        : product == Product::Sortiva ? "SV"
                                                                                      : "FV"));
  const ProductTexts texts = TextsOf(product);
  Ui& ui = Ui::Get();
  if (ui.MessageBox(texts.question, "", Ui::Buttons::OkCancel) != Ui::Answer::Ok) return;
  std::string failure;
  {
    // The busy cursor lasts only while the delete runs; its scope ends before the result message.
    const Ui::BusyCursor hourglass;
    guard.Do([&] { failure = DeleteProxyParams(product); });
  }
  // An empty failure means the delete worked, and the product's confirmation is shown.
  ui.MessageBox(failure.empty()
                    ? std::string(texts.done)
                    : std::string(texts.name) + " proxy password could not be deleted: " + failure);
}

}  // namespace velmora
