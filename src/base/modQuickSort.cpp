#include "base/modQuickSort.h"

#include <utility>

#include "base/Guard.h"
#include "base/Subscript.h"
#include "base/TextCompare.h"

namespace velmora::modQuickSort {
namespace {

constexpr int32_t kSelectionLimit = 7;

// A range whose ends lie outside the array fails like a subscript, before anything moves.
bool RangeChecked(Guard& guard, const std::vector<std::string>& array, int32_t first,
                  int32_t last) {
  return guard.Do([&] {
    Subscript(array, first);
    Subscript(array, last);
  });
}

void Partition(std::vector<std::string>& array, int32_t first, int32_t last, int32_t mode) {
  if (last - first <= kSelectionLimit) {
    MinSortStringBounds(array, first, last, mode);
    return;
  }
  const std::string pivot = array[(first + last) / 2];
  int32_t i = first;
  int32_t j = last;
  while (true) {
    while (CompareText(array[i], pivot, mode) < 0) ++i;
    while (CompareText(array[j], pivot, mode) > 0) --j;
    if (i >= j) break;
    SwapStr(array[i], array[j]);
    ++i;
    --j;
  }
  Partition(array, first, j, mode);
  Partition(array, i, last, mode);
}

}  // namespace

void QuickSortStringBounds(std::vector<std::string>& array, int32_t first, int32_t last,
                           int32_t compareMode) {
  if (last <= first) return;
  Guard guard{"modQuickSort", "QuickSortStringBounds"};
  if (RangeChecked(guard, array, first, last)) Partition(array, first, last, compareMode);
}

void MinSortStringBounds(std::vector<std::string>& array, int32_t first, int32_t last,
                         int32_t compareMode) {
  if (last <= first) return;
  Guard guard{"modQuickSort", "MinSortStringBounds"};
  if (!RangeChecked(guard, array, first, last)) return;
  for (int32_t position = first; position < last; ++position) {
    int32_t chosen = position;
    for (int32_t candidate = position + 1; candidate <= last; ++candidate) {
      if (CompareText(array[candidate], array[chosen], compareMode) < 0) chosen = candidate;
    }
    if (chosen != position) SwapStr(array[chosen], array[position]);
  }
}

void SwapStr(std::string& a, std::string& b) {
  std::swap(a, b);
}

}  // namespace velmora::modQuickSort
