#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// The memory of one hive: keys, value lists, names and data are carved from a few large
// blocks, which go together with the hive. A hive of 100,000 keys would otherwise make a
// million small allocations. What a change replaces or removes is not reused; the next load
// of the hive starts afresh.
class HiveStore {
 public:
  HiveStore() = default;
  ~HiveStore();
  HiveStore(const HiveStore&) = delete;
  HiveStore& operator=(const HiveStore&) = delete;

  void* Allocate(size_t bytes, size_t alignment);

  template <class T>
  T* Array(size_t count) {
    return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
  }
  template <class T, class... Args>
  T* Make(Args&&... args) {
    return new (Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  // A copy kept in the store.
  std::u16string_view Keep(std::u16string_view units);
  std::string_view Keep(std::string_view bytes);

  // The bytes of all blocks taken from the host.
  size_t Reserved() const { return reserved_; }

 private:
  void NewBlock(size_t atLeast);
  template <class Unit>
  std::basic_string_view<Unit> KeepCopy(std::basic_string_view<Unit> text) {
    if (text.empty()) return {};
    Unit* copy = Array<Unit>(text.size());
    std::copy(text.begin(), text.end(), copy);
    return {copy, text.size()};
  }

  std::vector<void*> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
  size_t reserved_ = 0;
};

}  // namespace velmora
