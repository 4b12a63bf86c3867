#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace velmora {

template <class Value>
struct IsList : std::false_type {};
template <class Element>
struct IsList<std::vector<Element>> : std::true_type {};

// The upper bound of a list that may hold no elements: its last index, or -1 when it is
// empty, when `Dimension` names no dimension of it, or when the value is no list at all.
// A list of lists has a second dimension, read off its first element.
template <class Value>
int32_t vlmUBound(const Value& ArrayValue, int32_t Dimension = 1) {
  if constexpr (!IsList<Value>::value) {
    return -1;
  } else {
    if (Dimension < 1) return -1;
    if (Dimension == 1) return static_cast<int32_t>(ArrayValue.size()) - 1;
    if (ArrayValue.empty()) return -1;
    return vlmUBound(ArrayValue.front(), Dimension - 1);
  }
}

}  // namespace velmora
