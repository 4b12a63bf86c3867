#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FormData.h"

namespace velmora::server {

// Decodes form data as it arrives, piece by piece, so that a body never has to be held whole:
// a value that grows past `memoryBytes` moves to an unnamed temporary file in `spoolFolder`.
// The result is the same for any cut of the body into pieces.
class FormDecoder {
 public:
  static constexpr size_t kMaxLineEnds = 1024;

  explicit FormDecoder(std::string spoolFolder = {},
                       size_t memoryBytes = std::numeric_limits<size_t>::max());

  // False once the data is broken (too many fields, a name too long, a bad escape, more than
  // kMaxLineEnds CR and LF in a row); the rest is then ignored. Throws std::runtime_error when
  // a temporary file cannot be made or written.
  bool Add(std::string_view piece);
  // The fields, or nothing when the data was broken or ends inside an escape.
  std::optional<FormData> Finish();

 private:
  enum class Escape { None, Percent, High };

  bool Take(char c);
  bool Byte(char c);
  bool EndField();
  bool Keep(char c);

  std::string spoolFolder_;
  size_t memoryBytes_;
  FormData form_;
  bool broken_ = false;
  bool inValue_ = false;
  bool fieldStarted_ = false;
  Escape escape_ = Escape::None;
  int high_ = 0;
  std::string lineEnd_;  // CR and LF seen last: dropped at the end of the body, kept before more
  std::string name_;
  Bytes value_;
  std::shared_ptr<SpoolFile> spool_;
};

}  // namespace velmora::server
