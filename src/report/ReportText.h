#pragma once

#include <string>
#include <vector>

#include "report/IReport.h"

namespace velmora {

// A report without a window: its lines, kept in order.
class ReportText : public IReport {
 public:
  void AddItem(const std::string& iText, const std::string& iValue, bool iStatus, bool iComment,
               bool iHeader) override;
  const std::vector<std::string>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  // Every line followed by CR LF, as a saved report holds them.
  std::string Joined() const { return Joined(lines_); }
  static std::string Joined(const std::vector<std::string>& lines);
  // The name a saved report is proposed under: "VLMProt YYYYMMDD HHNNSS.log" for now.
  static std::string ProposedFileName();

 private:
  std::vector<std::string> lines_;
};

}  // namespace velmora
