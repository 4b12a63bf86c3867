#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// One entry of a connection's error list, as the data access layer reports it.
struct DbError {
  int32_t number = 0;
  std::string description;
};

}  // namespace velmora
