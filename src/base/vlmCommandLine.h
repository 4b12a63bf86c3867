#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextCompare.h"

namespace velmora {

// Splits a command string into parameters (plain words and "/name value" items) and switches
// ("-name", optionally followed by a boolean value).
class vlmCommandLine {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // Parses the process command line.
  vlmCommandLine();

  // Parses the text, replacing both lists; an empty text means the process command line.
  void INIT(std::string iCommandLine);

  std::string Parameter(int32_t iIndex);
  std::string ValueByIndex(int32_t iIndex);
  std::string Switch(int32_t iIndex);
  std::string ValueByName(std::string_view iName, int32_t iCompareMode = TextCompareMode);
  bool SwitchByName(std::string_view iName, int32_t iCompareMode = TextCompareMode);

  int32_t ParameterMax() const { return static_cast<int32_t>(parameters_.size()) - 1; }
  int32_t SwitchMax() const { return static_cast<int32_t>(switches_.size()) - 1; }

  const std::string& CharForParameter() const { return charForParameter_; }
  void SetCharForParameter(std::string value) { charForParameter_ = std::move(value); }
  const std::string& CharForSwitch() const { return charForSwitch_; }
  void SetCharForSwitch(std::string value) { charForSwitch_ = std::move(value); }

 private:
  enum class LastAdded { None, Parameter, Switch };
  struct ParameterEntry {
    std::string name;
    std::string value;
  };
  struct SwitchEntry {
    std::string name;
    bool value = true;
  };

  // Reads one token off the front of the text and shortens the text.
  static std::string zzzGetNextPart(std::string& text);
  void zzzAddToArray(const std::string& token);

  std::vector<ParameterEntry> parameters_;
  std::vector<SwitchEntry> switches_;
  LastAdded lastAdded_ = LastAdded::None;
  std::string charForParameter_ = "/";
  std::string charForSwitch_ = "-";
};

// A word of a command string as a boolean: numbers are true unless zero, "true" and "false" in
// any case; anything else fails with a type mismatch.
bool ToBoolean(std::string_view token);

}  // namespace velmora
