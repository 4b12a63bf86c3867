#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The user's order to end the program. It is deliberately not a std::exception, so that no
// generic handler swallows it on its way up through modules and windows.
class TerminateRequest {
 public:
  static constexpr int32_t Number = 9999999;
  static constexpr const char* Description = "User wants application to terminate";

  explicit TerminateRequest(std::string source) : source_(std::move(source)) {}

  const std::string& Source() const { return source_; }

 private:
  std::string source_;
};

}  // namespace velmora
