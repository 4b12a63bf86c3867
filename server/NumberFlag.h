#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::server {

// A numeric flag of the server's command line: a whole number within its range, a byte count
// with an optional unit (KiB, MiB, GiB, TiB).
struct NumberFlag {
  const char* name;
  uint64_t least;
  uint64_t most;
  bool bytes = false;

  // The value the text gives; nothing for text that is no number as a whole, a unit on a flag
  // that takes none, or a value outside the range.
  std::optional<uint64_t> Parse(const std::string& text) const;
  // Why the text was refused, for the operator.
  std::string Problem(const std::string& text) const;
};

}  // namespace velmora::server
