#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry/HiveStore.h"
#include "platform/registry/Registry.h"

namespace velmora {

// One value: its name and type, and its data as stored (strings as UTF-16LE with their null).
// Name and data live in the hive's store.
struct HiveValue {
  std::u16string_view name;
  uint32_t type = regType::None;
  std::string_view data;

  // Lines that few values have, kept apart so that the others stay small.
  struct KeptLines {
    // The file's line(s) for a value whose data the loader could not read: it reads as an
    // empty REG_NONE value, as Wine reads it, and is saved as it was until a write replaces it.
    std::string original;
    // Lines the loader did not understand (comments, garbage) that followed this value.
    std::string trailing;
  };
  KeptLines* kept = nullptr;  // owned by the key

  const std::string& Original() const { return kept ? kept->original : kNoLines; }
  const std::string& Trailing() const { return kept ? kept->trailing : kNoLines; }
  inline static const std::string kNoLines;
};

// One key of a hive, made in the hive's store. Sub-keys and values are kept sorted by name
// without regard to case, the order in which the hive file lists them; names keep the case
// they were created with.
class HiveKey {
 public:
  HiveKey(HiveStore& store, std::u16string_view name);
  // Ends the sub-keys too; the store keeps the memory.
  ~HiveKey();
  HiveKey(const HiveKey&) = delete;
  HiveKey& operator=(const HiveKey&) = delete;

  std::u16string_view Name() const { return {name_, nameSize_}; }
  std::span<HiveKey* const> Subkeys() const { return {subkeys_, subkeyCount_}; }
  std::span<const HiveValue> Values() const { return {values_, valueCount_}; }

  HiveKey* Find(std::u16string_view name) const;
  // The sub-key of that name, created when missing; `created` tells which.
  HiveKey& Add(std::u16string_view name, bool* created = nullptr);
  bool Remove(std::u16string_view name);

  const HiveValue* FindValue(std::u16string_view name) const;
  void SetValue(std::u16string_view name, uint32_t type, std::string_view data);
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
  static HiveValue::KeptLines& Kept(HiveValue& value);
  HiveValue* ValueAt(std::u16string_view name);
  inline static const std::optional<std::u16string> kNoClass;

  // The counts first: they fill the room after isLink.
  uint32_t nameSize_;
  uint32_t subkeyCount_ = 0;
  uint32_t valueCount_ = 0;
  HiveStore* store_;
  const char16_t* name_;
  HiveKey** subkeys_ = nullptr;
  HiveValue* values_ = nullptr;
  std::unique_ptr<KeyExtras> extras_;
};

}  // namespace velmora
