/*
 * Items sit in a vector of key and item pairs, and every lookup is a linear scan using CompareText
 * under TextCompareMode. Failures throw VbError: a taken key gives KeyInUse, a missing key gives
 * InvalidCall, and a bad index gives SubscriptOutOfRange.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TextCompare.h"
#include "base/VbError.h"

namespace velmora {

// A collection of items in the order they were added, each under a key that is compared
// without regard to case.
template <class Item>
class KeyedCollection {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // Find returns items_.size() as its not-found mark.
  bool Exists(std::string_view key) const { return Find(key) != items_.size(); }

  // Adds the item at the end; fails when the key is taken.
  void Add(Item item, std::string key) {
    if (Exists(key)) {
      throw VbError(vbErr::KeyInUse,
                    "This key is already associated with an element of this collection",
                    "VelmoraST");
    }
    items_.emplace_back(std::move(key), std::move(item));
  }
  void Remove(std::string_view key) {
    // Erasing shifts every later item one index down.
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(Position(key)));
  }

  // 1-based.
  Item& At(int32_t index) { return items_[Index(index)].second; }
  const Item& At(int32_t index) const { return items_[Index(index)].second; }
  Item& ByKey(std::string_view key) { return items_[Position(key)].second; }
  const Item& ByKey(std::string_view key) const { return items_[Position(key)].second; }
  const std::string& Key(int32_t index) const { return items_[Index(index)].first; }

 private:
  size_t Find(std::string_view key) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (CompareText(items_[i].first, key, TextCompareMode) == 0) return i;
    }
    return items_.size();
  }
  size_t Position(std::string_view key) const {
    const size_t found = Find(key);
    if (found == items_.size())
      throw VbError(vbErr::InvalidCall, "Invalid procedure call or argument", "VelmoraST");
    return found;
  }
  // Maps index 1 to slot 0. Index 0 or Count() + 1 throws.
  size_t Index(int32_t index) const {
    if (index < 1 || index > Count())
      throw VbError(vbErr::SubscriptOutOfRange, "Subscript out of range", "VelmoraST");
    return static_cast<size_t>(index - 1);
  }

  std::vector<std::pair<std::string, Item>> items_;
};

}  // namespace velmora
