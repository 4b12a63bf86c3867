#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SpoolFile.h"
#include "base/Bytes.h"

namespace velmora::server {

// HTML form data (application/x-www-form-urlencoded) as the tool's HTTP client writes it:
// "name=value" pairs joined by "&", "+" for a blank and "%XX" for other bytes, a CR LF at the
// end. Values stay bytes (the client sends Windows-1252). Made by FormDecoder; a large value
// lives in a temporary file until it is asked for.
class FormData {
 public:
  static constexpr size_t kMaxFields = 64;
  static constexpr size_t kMaxNameBytes = 1024;

  // Nothing when there are too many fields, a name is too long or an escape is broken.
  static std::optional<FormData> Parse(std::string_view body);

  // The first field of that name; throws std::runtime_error when a spooled value cannot be
  // read back.
  std::optional<Bytes> Value(std::string_view name) const;
  bool Empty() const { return fields_.empty(); }

 private:
  friend class FormDecoder;
  struct Field {
    std::string name;
    Bytes value;
    std::shared_ptr<const SpoolFile> spool;  // holds the value instead, when set
  };
  std::vector<Field> fields_;
};

}  // namespace velmora::server
