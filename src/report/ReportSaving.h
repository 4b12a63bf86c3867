#pragma once

#include <string>

#include "platform/files/PathMap.h"

namespace velmora {

// "Speichern" of a report: asks where, and writes the report there as Windows-1252 text. A
// regular file is replaced whole or not at all; a FIFO or device the user chose is written into.
class ReportSaving {
 public:
  // `programFolder`: the Windows folder the dialog opens in the first time.
  ReportSaving(const PathMap& paths, std::string programFolder)
      : paths_(paths), programFolder_(std::move(programFolder)) {}

  // True when the report was saved; a save that failed is told in a box.
  bool AskAndSave(const std::string& reportText) const;

 private:
  const PathMap& paths_;
  std::string programFolder_;
};

}  // namespace velmora
