#include "platform/registry/HiveKey.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace velmora {
namespace {

// Lower case for the scripts product names and paths use: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic.
char16_t Lower(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool upper = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
    if (upper) return static_cast<char16_t>(c + 1);
  }
  return c;
}

template <class Items, class NameOf>
auto LowerBound(Items& items, std::u16string_view name, NameOf nameOf) {
  using Item = typename std::remove_const_t<Items>::value_type;
  return std::lower_bound(items.begin(), items.end(), name,
                          [&](const Item& item, std::u16string_view wanted) {
                            return HiveKey::CompareNames(nameOf(item), wanted) < 0;
                          });
}

const std::u16string& KeyName(const std::unique_ptr<HiveKey>& key) {
  return key->Name();
}
const std::u16string& ValueName(const HiveValue& value) {
  return value.name;
}

}  // namespace

HiveKey::HiveKey(std::u16string name) : name_(std::move(name)) {}

int HiveKey::CompareNames(std::u16string_view left, std::u16string_view right) {
  const size_t common = std::min(left.size(), right.size());
  for (size_t i = 0; i < common; ++i) {
    if (left[i] == right[i]) continue;
    const int difference = Lower(left[i]) - Lower(right[i]);
    if (difference != 0) return difference;
  }
  return static_cast<int>(left.size()) - static_cast<int>(right.size());
}

HiveKey* HiveKey::Find(std::u16string_view name) const {
  const auto at = LowerBound(subkeys_, name, KeyName);
  return at != subkeys_.end() && CompareNames((*at)->Name(), name) == 0 ? at->get() : nullptr;
}

HiveKey& HiveKey::Add(std::u16string_view name, bool* created) {
  // Hive files list keys in order, so the new key usually belongs at the end.
  auto at = subkeys_.end();
  if (!subkeys_.empty() && CompareNames(subkeys_.back()->Name(), name) >= 0) {
    at = LowerBound(subkeys_, name, KeyName);
  }
  const bool exists = at != subkeys_.end() && CompareNames((*at)->Name(), name) == 0;
  if (created) *created = !exists;
  if (exists) return **at;
  return **subkeys_.insert(at, std::make_unique<HiveKey>(std::u16string(name)));
}

bool HiveKey::Remove(std::u16string_view name) {
  const auto at = LowerBound(subkeys_, name, KeyName);
  if (at == subkeys_.end() || CompareNames((*at)->Name(), name) != 0) return false;
  subkeys_.erase(at);
  return true;
}

const HiveValue* HiveKey::FindValue(std::u16string_view name) const {
  const auto at = LowerBound(values_, name, ValueName);
  return at != values_.end() && CompareNames(at->name, name) == 0 ? &*at : nullptr;
}

void HiveKey::SetValue(std::u16string_view name, uint32_t type, Bytes data) {
  auto at = values_.end();
  if (!values_.empty() && CompareNames(values_.back().name, name) >= 0) {
    at = LowerBound(values_, name, ValueName);
  }
  if (at != values_.end() && CompareNames(at->name, name) == 0) {
    at->type = type;
    at->data = std::move(data);
    if (at->kept) at->kept->original.clear();
    return;
  }
  values_.insert(at, HiveValue{std::u16string(name), type, std::move(data), {}});
}

void HiveKey::SetUnreadValue(std::u16string_view name, std::string original) {
  SetValue(name, regType::None, {});
  const auto at = LowerBound(values_, name, ValueName);
  at->Kept().original = std::move(original);
}

bool HiveKey::RemoveValue(std::u16string_view name) {
  const auto at = LowerBound(values_, name, ValueName);
  if (at == values_.end() || CompareNames(at->name, name) != 0) return false;
  // Lines kept after the value stay where they were: after the value before it.
  if (!at->Trailing().empty()) {
    (at == values_.begin() ? Extras().leading : std::prev(at)->Kept().trailing) += at->Trailing();
  }
  values_.erase(at);
  return true;
}

void HiveKey::KeepTailLine(std::string_view line) {
  Extras().tail += line;
  Extras().tail += '\n';
}

void HiveKey::KeepLine(const std::u16string* afterValue, std::string_view line) {
  std::string* lines = nullptr;
  if (afterValue) {
    const auto at = LowerBound(values_, *afterValue, ValueName);
    if (at != values_.end() && CompareNames(at->name, *afterValue) == 0) {
      lines = &at->Kept().trailing;
    }
  }
  if (!lines) lines = &Extras().leading;
  *lines += line;
  *lines += '\n';
}

}  // namespace velmora
