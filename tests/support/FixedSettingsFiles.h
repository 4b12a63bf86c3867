#pragma once

#include <map>
#include <string>

#include "platform/host/HostSettingsFiles.h"

namespace velmora::testing {

// Settings files with the texts a test gives them; the others are missing.
class FixedSettingsFiles : public HostSettingsFiles {
 public:
  std::string Text(Which file) const override {
    const auto found = texts.find(file);
    return found == texts.end() ? "" : found->second;
  }

  std::map<Which, std::string> texts;
};

}  // namespace velmora::testing
