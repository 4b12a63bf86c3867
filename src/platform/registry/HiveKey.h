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

  // Lines that few values have, kept apart so that the others stay small.
  struct KeptLines {
    // The file's line(s) for a value whose data the loader could not read: it reads as an
    // empty REG_NONE value, as Wine reads it, and is saved as it was until a write replaces it.
    std::string original;
    // Lines the loader did not understand (comments, garbage) that followed this value.
    std::string trailing;
  };
  std::unique_ptr<KeptLines> kept;

  const std::string& Original() const { return kept ? kept->original : kNoLines; }
  const std::string& Trailing() const { return kept ? kept->trailing : kNoLines; }
  KeptLines& Kept() {
    if (!kept) kept = std::make_unique<KeptLines>();
    return *kept;
  }
  inline static const std::string kNoLines;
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
  const std::string& LeadingLines() const {
    return extras_ ? extras_->leading : HiveValue::kNoLines;
  }
  const std::string& TailLines() const { return extras_ ? extras_->tail : HiveValue::kNoLines; }

  // The key's class, which few keys have.
  const std::optional<std::u16string>& ClassName() const {
    return extras_ ? extras_->className : kNoClass;
  }
  void SetClassName(std::u16string name) { Extras().className = std::move(name); }

  // Modification time in 100-nanosecond ticks since 1601 (a FILETIME), 0 when not yet known.
  uint64_t modified = 0;
  bool isLink = false;

  // Names compare as their lower-case forms, code unit by code unit, then by length.
  static int CompareNames(std::u16string_view left, std::u16string_view right);

 private:
  // What few keys have, kept apart so that the others stay small.
  struct KeyExtras {
    std::string leading;
    std::string tail;
    std::optional<std::u16string> className;
  };
  KeyExtras& Extras() {
    if (!extras_) extras_ = std::make_unique<KeyExtras>();
    return *extras_;
  }
  inline static const std::optional<std::u16string> kNoClass;

  std::u16string name_;
  std::vector<std::unique_ptr<HiveKey>> subkeys_;
  std::vector<HiveValue> values_;
  std::unique_ptr<KeyExtras> extras_;
};

}  // namespace velmora
