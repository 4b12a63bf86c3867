#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::modQuickSort {

// Sorts the elements first..last (inclusive) in ascending order; compareMode 0 compares by
// character code, 1 without regard to case.
void QuickSortStringBounds(std::vector<std::string>& array, int32_t first, int32_t last,
                           int32_t compareMode);

// The same by selection, for short ranges.
void MinSortStringBounds(std::vector<std::string>& array, int32_t first, int32_t last,
                         int32_t compareMode);

// Exchanges two texts without copying their characters.
void SwapStr(std::string& a, std::string& b);

}  // namespace velmora::modQuickSort
