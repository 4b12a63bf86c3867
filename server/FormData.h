#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBudget.h"
#include "SpoolFile.h"
#include "base/Bytes.h"
#include "codec/Md5Stream.h"

namespace velmora::server {

// HTML form data (application/x-www-form-urlencoded) as the tool's HTTP client writes it:
// "name=value" pairs joined by "&", "+" for a blank and "%XX" for other bytes, a CR LF at the
// end. Values stay bytes (the client sends Windows-1252). Made by FormDecoder; a large value
// lives in a temporary file until it is read.
class FormData {
 public:
  static constexpr size_t kMaxFields = 64;
  static constexpr size_t kMaxNameBytes = 1024;

  // Nothing when there are too many fields, a name is too long or an escape is broken.
  static std::optional<FormData> Parse(std::string_view body);

  // The first field of that name, whole; throws std::runtime_error when a spooled value
  // cannot be read back. For small fields: a large one is read with Pieces.
  std::optional<Bytes> Value(std::string_view name) const;
  // The length of the first field of that name.
  std::optional<uint64_t> Size(std::string_view name) const;
  // Hands the first field of that name to `take` in pieces of at most 64 KiB until it returns
  // false; false when there is no such field. Throws std::runtime_error when a spooled value
  // cannot be read back.
  bool Pieces(std::string_view name, const std::function<bool(std::string_view)>& take) const;
  // The MD5 kept of the field as it arrived (when its rule asked for one).
  const Md5Stream* Digest(std::string_view name) const;
  bool Empty() const { return fields_.empty(); }

 private:
  friend class FormDecoder;
  struct Field {
    std::string name;
    uint64_t size = 0;
    Bytes value;
    std::shared_ptr<const SpoolFile> spool;  // holds the value instead, when set
    std::shared_ptr<const Md5Stream> digest;
  };
  const Field* Find(std::string_view name) const;

  std::vector<Field> fields_;
  // What the values take from the shared memory and disk budgets, paid while the form lives.
  std::vector<std::shared_ptr<ByteBudget::Share>> shares_;
};

}  // namespace velmora::server
