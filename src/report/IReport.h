#pragma once

#include <string>

namespace velmora {

// Where every finding of the system goes: one call, one or three report lines.
class IReport {
 public:
  virtual ~IReport() = default;
  // A header (`iHeader`), or a line "marker text[ : value]" with the marker "  -" for a
  // comment, "ok-" for a finding in order (`iStatus` true), ">>-" otherwise.
  virtual void AddItem(const std::string& iText, const std::string& iValue, bool iStatus,
                       bool iComment, bool iHeader) = 0;

  // A report that keeps nothing, for work done without one.
  static IReport& Nowhere();

  // The three kinds of item by name.
  void Header(const std::string& text) { AddItem(text, "", true, false, true); }
  void Comment(const std::string& text, const std::string& value = "") {
    AddItem(text, value, true, true, false);
  }
  void Status(const std::string& text, const std::string& value, bool status) {
    AddItem(text, value, status, false, false);
  }
};

inline IReport& IReport::Nowhere() {
  struct Nothing : IReport {
    void AddItem(const std::string&, const std::string&, bool, bool, bool) override {}
  };
  static Nothing nothing;
  return nothing;
}

}  // namespace velmora
