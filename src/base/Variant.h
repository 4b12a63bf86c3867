#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/DateTime.h"

namespace velmora {

// A value of any of the types the system passes around loosely: nothing, a boolean, a whole
// number, a floating-point number, a text or a date.
class Variant {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, DateTime>;

  Variant() = default;
  Variant(bool value) : value_(value) {}
  template <class Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) Variant(Integer value)
      : value_(static_cast<int64_t>(value)) {}
  Variant(double value) : value_(value) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(std::string_view value) : value_(std::string(value)) {}
  Variant(DateTime value) : value_(value) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
  const Storage& Value() const { return value_; }

  // The value as text, the way the platform converts it by default.
  std::string ToText(std::string_view decimalSeparator = ".") const;

 private:
  Storage value_;
};

}  // namespace velmora
