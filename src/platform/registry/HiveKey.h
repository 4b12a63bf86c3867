#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "platform/registry/Registry.h"

namespace velmora {

// One value: its name and type, and its data as stored (strings as UTF-16LE with their null).
struct HiveValue {
  std::u16string name;
  uint32_t type = regType::None;
  Bytes data;
  // The file's line(s) for a value whose data the loader could not read: it reads as an empty
  // REG_NONE value, as Wine reads it, and is saved as it was until a write replaces it.
  std::string original;
  // Lines the loader did not understand (comments, garbage) that followed this value.
  std::string trailing;
};

// One key of a hive. Sub-keys and values are kept sorted by name without regard to case, the
// order in which the hive file lists them; names keep the case they were created with.
class HiveKey {
 public:
  explicit HiveKey(std::u16string name);

  const std::u16string& Name() const { return name_; }
  const std::vector<std::unique_ptr<HiveKey>>& Subkeys() const { return subkeys_; }
  const std::vector<HiveValue>& Values() const { return values_; }

  HiveKey* Find(std::u16string_view name) const;
  // The sub-key of that name, created when missing; `created` tells which.
  HiveKey& Add(std::u16string_view name, bool* created = nullptr);
  bool Remove(std::u16string_view name);

  const HiveValue* FindValue(std::u16string_view name) const;
  void SetValue(std::u16string_view name, uint32_t type, Bytes data);
  // A value whose data the loader could not read, kept with its line(s) as the file has them.
  void SetUnreadValue(std::u16string_view name, std::string original);
  bool RemoveValue(std::u16string_view name);
  // Keeps a line the loader did not understand after the named value, or before the first
  // value when there is none, so that saving writes it back where it was.
  void KeepLine(const std::u16string* afterValue, std::string_view line);
  // Keeps a line that followed a key line the loader could not read; such lines are saved
  // after all values, so that the unreadable key line cannot take the values with it.
  void KeepTailLine(std::string_view line);
  const std::string& LeadingLines() const { return leading_; }
  const std::string& TailLines() const { return tail_; }

  // Modification time in 100-nanosecond ticks since 1601 (a FILETIME), 0 when not yet known.
  uint64_t modified = 0;
  std::optional<std::u16string> className;
  bool isLink = false;

  // Names compare as their lower-case forms, code unit by code unit, then by length.
  static int CompareNames(std::u16string_view left, std::u16string_view right);

 private:
  std::u16string name_;
  std::vector<std::unique_ptr<HiveKey>> subkeys_;
  std::vector<HiveValue> values_;
  std::string leading_;
  std::string tail_;
};

}  // namespace velmora
