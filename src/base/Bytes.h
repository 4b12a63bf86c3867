#pragma once

#include <string>

namespace velmora {

// Raw bytes, one char per byte: file contents, digests, compressed data, form payloads.
// Kept apart by name from std::string, which holds UTF-8 text everywhere else.
using Bytes = std::string;

}  // namespace velmora
