#include "base/VbError.h"

#include <utility>

namespace velmora {

VbError::VbError(int32_t number, std::string description, std::string source, int32_t lastDllError)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)),
      lastDllError_(lastDllError) {}

}  // namespace velmora
