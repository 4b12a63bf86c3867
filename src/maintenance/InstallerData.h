#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/registry/vlmRegistry.h"
#include "report/ReportSubmission.h"

namespace velmora {

// The installer's per-user product registration as a text for the hotline: one line per key
// below UserData, the five telling values of each product's InstallProperties, written to
// "installinfo.txt" in the user's temporary folder and posted to the maker's web server.
class InstallerData {
 public:
  explicit InstallerData(ReportSubmission::Services services) : services_(std::move(services)) {}

  void SendInstallerData();
  // The text of the last walk.
  const std::string& Text() const { return text_; }

  // The registry's key event during the walk: the key's line, its values when it holds a
  // product's properties, then the keys below it.
  void mRegistry_EnumerationKey(int32_t MainKey, const std::string& KeyPath,
                                const std::string& KeyName, const std::string& UserKey, bool& Stop,
                                int32_t ID);

 private:
  void Walk(std::string keyPath);
  void AddProperties(const std::string& keyPath);
  void AddLine(const std::string& tag, const std::string& text);

  ReportSubmission::Services services_;
  std::unique_ptr<vlmRegistry> mRegistry_;
  std::string text_;
  int32_t indent_ = 0;
};

}  // namespace velmora
