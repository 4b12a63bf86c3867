#pragma once

#include <cstdint>
#include <vector>

#include "base/VbError.h"

namespace velmora {

// The element at a signed index; an index outside the list fails like an array subscript.
template <class Element>
Element& Subscript(std::vector<Element>& list, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(list.size())) {
    throw VbError(vbErr::SubscriptOutOfRange, "Subscript out of range", "VelmoraST");
  }
  return list[static_cast<size_t>(index)];
}

template <class Element>
const Element& Subscript(const std::vector<Element>& list, int64_t index) {
  return Subscript(const_cast<std::vector<Element>&>(list), index);
}

}  // namespace velmora
