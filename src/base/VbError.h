#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

// A failing statement throws this; the Guard of the routine hands its facts to the error service.
class VbError : public std::runtime_error {
 public:
  VbError(int32_t number, std::string description, std::string source, int32_t lastDllError = 0);

  int32_t Number() const { return number_; }
  const std::string& Description() const { return description_; }
  const std::string& Source() const { return source_; }
  int32_t LastDllError() const { return lastDllError_; }

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
  int32_t lastDllError_;
};

// Run-time error numbers raised by the helpers themselves.
namespace vbErr {
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t InternalError = 51;
inline constexpr int32_t InvalidCall = 5;
inline constexpr int32_t KeyInUse = 457;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t TypeMismatch = 13;
}  // namespace vbErr

}  // namespace velmora
