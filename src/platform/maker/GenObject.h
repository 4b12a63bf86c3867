#pragma once

#include <cstdint>

namespace velmora {

// An object of the maker's general component; the kind says which interface it has.
class GenObject {
 public:
  static constexpr int32_t kGeneral = 2;
  static constexpr int32_t kIdentity = 16;
  static constexpr int32_t kStructure = 32;
  static constexpr int32_t kCrypt = 512;
  static constexpr int32_t kRegistry = 2048;

  explicit GenObject(int32_t kind) : kind_(kind) {}
  virtual ~GenObject() = default;
  int32_t Kind() const { return kind_; }

 private:
  int32_t kind_;
};

}  // namespace velmora
