/*
 * Flattens an enumerated printer list into one string per printer, key first, so that tests can
 * compare whole entries. Lists and entries count from 1, and an unset list gives no strings.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/modPrinterEnum.h"

namespace velmora {

// Each printer as "name: item | item | ...".
inline std::vector<std::string> Listed(const std::optional<PrinterList>& list) {
  std::vector<std::string> printers;
  if (!list) return printers;
  for (int32_t i = 1; i <= list->Count(); ++i) {
    const PrinterEntry& entry = list->At(i);
    std::string text = list->Key(i) + ":";
    for (int32_t item = 1; item <= entry.Count(); ++item) text += " " + entry.At(item) + " |";
    printers.push_back(text);
  }
  return printers;
}

}  // namespace velmora
