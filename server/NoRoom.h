#pragma once

#include <stdexcept>
#include <string>

namespace velmora::server {

// Thrown when the store has no room left: its size limit, or the disk or quota under it. The
// text is for the server's log; clients learn only that the store is full.
struct NoRoom : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace velmora::server
