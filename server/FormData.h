#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.h"

namespace velmora::server {

// HTML form data (application/x-www-form-urlencoded) as the tool's HTTP client writes it:
// "name=value" pairs joined by "&", "+" for a blank and "%XX" for other bytes, a CR LF at the
// end. Values stay bytes (the client sends Windows-1252).
class FormData {
 public:
  static constexpr size_t kMaxFields = 64;

  // Nothing when there are too many fields or an escape is broken.
  static std::optional<FormData> Parse(std::string_view body);

  // The first field of that name.
  std::optional<Bytes> Value(std::string_view name) const;
  bool Empty() const { return fields_.empty(); }

 private:
  std::vector<std::pair<std::string, Bytes>> fields_;
};

}  // namespace velmora::server
