#include "base/Variant.h"

#include <cstdio>

namespace velmora {
namespace {

std::string DoubleText(double value, std::string_view decimalSeparator) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  if (const auto point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, decimalSeparator);
  }
  return text;
}

std::string DateText(const DateTime& date) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month,
                date.day, date.hour, date.minute, date.second);
  return buffer;
}

}  // namespace

std::string Variant::ToText(std::string_view decimalSeparator) const {
  struct Visitor {
    std::string_view separator;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool value) const { return value ? "True" : "False"; }
    std::string operator()(int64_t value) const { return std::to_string(value); }
    std::string operator()(double value) const { return DoubleText(value, separator); }
    std::string operator()(const std::string& value) const { return value; }
    std::string operator()(const DateTime& value) const { return DateText(value); }
  };
  return std::visit(Visitor{decimalSeparator}, value_);
}

}  // namespace velmora
