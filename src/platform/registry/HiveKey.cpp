/*
 * Keeps a key's sub-keys and values in arrays sorted by name without regard to case, compared
 * through Lower and searched by binary search. The arrays live in the hive's store and grow by
 * moving to a new store array twice the size; the old array is left to the store. Add and SetValue
 * first check whether the name belongs at the end, since a hive file lists names in order. Lines
 * the loader could not read are held in side structures allocated on first need, which the key
 * deletes when a value is removed or the key ends.
 */
#include "platform/registry/HiveKey.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace velmora {
namespace {

// Lower case for the scripts product names and paths use: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic.
char16_t Lower(char16_t c) {
  // Only ASCII A–Z is shifted here, by 0x20.
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  // Latin-1 0xC0–0xDE except the multiplication sign 0xD7, Greek 0x391–0x3AB and Cyrillic
  // 0x410–0x42F all map 0x20 higher, e.g. 0x410 to 0x430.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 0x20);
  }
  // Cyrillic 0x400–0x40F map to 0x450–0x45F.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c == 0x178) return 0xFF;
  // Latin Extended-A holds case pairs: the upper form is even, except in 0x139–0x148 and
  // 0x179–0x17E where it is odd, e.g. 0x100 to 0x101 and 0x139 to 0x13A.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool upper = oddPairs ? (c % 2 == 1) : (c % 2 == 0);
    if (upper) return static_cast<char16_t>(c + 1);
  }
  return c;
}

std::u16string_view KeyName(const HiveKey* key) {
  return key->Name();
}
std::u16string_view ValueName(const HiveValue& value) {
  return value.name;
}

// The first item whose name is not below `name`; nameOf reads the name from a key pointer or from
// a value.
template <class Item, class NameOf>
Item* LowerBound(Item* items, uint32_t count, std::u16string_view name, NameOf nameOf) {
  return std::lower_bound(items, items + count, name,
                          [&](const Item& item, std::u16string_view wanted) {
                            return HiveKey::CompareNames(nameOf(item), wanted) < 0;
                          });
}

// Room for one more item at `at`. A list lives in the store with room for `first` items (a
// power of two), later for the next power of two of its count, so a full list moves to one
// twice its size.
template <uint32_t first, class Item>
Item* Insert(HiveStore& store, Item*& items, uint32_t& count, Item* at) {
  static_assert((first & (first - 1)) == 0);
  const size_t index = static_cast<size_t>(at - items);
  // With first = 2 the array is made for 2 at count 0 and moves to 4 at count 2 and to 8 at count
  // 4; at count 3 it still has room.
  if (count == 0 || (count >= first && (count & (count - 1)) == 0)) {
    Item* grown = store.Array<Item>(count == 0 ? first : 2 * size_t{count});
    if (count > 0) std::memcpy(static_cast<void*>(grown), items, count * sizeof(Item));
    items = grown;
  }
  // The items from the slot onward move up one; the caller writes the new item into the returned
  // slot.
  std::memmove(static_cast<void*>(items + index + 1), items + index,
               (count - index) * sizeof(Item));
  ++count;
  return items + index;
}

template <class Item>
void Erase(Item* items, uint32_t& count, Item* at) {
  // Later items move down one; the array keeps its room for reuse.
  std::memmove(static_cast<void*>(at), at + 1,
               static_cast<size_t>(items + count - at - 1) * sizeof(Item));
  --count;
}

}  // namespace

HiveKey::HiveKey(HiveStore& store, std::u16string_view name)
    : nameSize_(static_cast<uint32_t>(name.size())), store_(&store) {
  name_ = store.Keep(name).data();
}

// Sub-keys are ended recursively while their memory stays in the store; only the kept lines are
// freed here.
HiveKey::~HiveKey() {
  for (HiveKey* subkey : Subkeys()) subkey->~HiveKey();
  for (const HiveValue& value : Values()) delete value.kept;
}

// Equal code units are skipped without lowering; the first differing pair decides by lowered
// difference, then the shorter name comes first: "ab" against "ABC" gives -1.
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
  HiveKey* const* at = LowerBound(subkeys_, subkeyCount_, name, KeyName);
  return at != subkeys_ + subkeyCount_ && CompareNames((*at)->Name(), name) == 0 ? *at : nullptr;
}

HiveKey& HiveKey::Add(std::u16string_view name, bool* created) {
  HiveKey** end = subkeys_ + subkeyCount_;
  // Hive files list keys in order, so the new key usually belongs at the end.
  HiveKey** at = end;
  // If the last name sorts before the new one, e.g. last "Beta" and new "Gamma", the key is
  // appended without a search.
  if (subkeyCount_ > 0 && CompareNames(end[-1]->Name(), name) >= 0) {
    at = LowerBound(subkeys_, subkeyCount_, name, KeyName);
  }
  // A name differing only in case finds the existing key, which keeps its original case.
  const bool exists = at != end && CompareNames((*at)->Name(), name) == 0;
  if (created) *created = !exists;
  if (exists) return **at;
  HiveKey* key = store_->Make<HiveKey>(*store_, name);
  *Insert<1>(*store_, subkeys_, subkeyCount_, at) = key;
  return *key;
}

bool HiveKey::Remove(std::u16string_view name) {
  HiveKey** at = LowerBound(subkeys_, subkeyCount_, name, KeyName);
  if (at == subkeys_ + subkeyCount_ || CompareNames((*at)->Name(), name) != 0) return false;
  (*at)->~HiveKey();
  Erase(subkeys_, subkeyCount_, at);
  return true;
}

HiveValue* HiveKey::ValueAt(std::u16string_view name) {
  HiveValue* at = LowerBound(values_, valueCount_, name, ValueName);
  return at != values_ + valueCount_ && CompareNames(at->name, name) == 0 ? at : nullptr;
}

const HiveValue* HiveKey::FindValue(std::u16string_view name) const {
  return const_cast<HiveKey*>(this)->ValueAt(name);
}

HiveValue::KeptLines& HiveKey::Kept(HiveValue& value) {
  if (!value.kept) value.kept = new HiveValue::KeptLines();
  return *value.kept;
}

void HiveKey::SetValue(std::u16string_view name, uint32_t type, std::string_view data) {
  HiveValue* end = values_ + valueCount_;
  HiveValue* at = end;
  if (valueCount_ > 0 && CompareNames(end[-1].name, name) >= 0) {
    at = LowerBound(values_, valueCount_, name, ValueName);
  }
  // A rewritten value keeps its name's case and its trailing lines, but loses its original line so
  // that the new data is saved instead.
  if (at != end && CompareNames(at->name, name) == 0) {
    at->type = type;
    at->data = store_->Keep(data);
    if (at->kept) at->kept->original.clear();
    return;
  }
  // Kept before the list may move, in case `name` or `data` point into the store.
  const std::u16string_view keptName = store_->Keep(name);
  const std::string_view keptData = store_->Keep(data);
  // Keys rarely have a single value.
  *Insert<2>(*store_, values_, valueCount_, at) = HiveValue{keptName, type, keptData, nullptr};
}

void HiveKey::SetUnreadValue(std::u16string_view name, std::string original) {
  SetValue(name, regType::None, {});
  // ValueAt cannot fail here, since SetValue just made or updated the value.
  Kept(*ValueAt(name)).original = std::move(original);
}

bool HiveKey::RemoveValue(std::u16string_view name) {
  HiveValue* at = ValueAt(name);
  if (!at) return false;
  // Lines kept after the value stay where they were: after the value before it.
  if (!at->Trailing().empty()) {
    (at == values_ ? Extras().leading : Kept(at[-1]).trailing) += at->Trailing();
  }
  delete at->kept;
  Erase(values_, valueCount_, at);
  return true;
}

void HiveKey::KeepTailLine(std::string_view line) {
  Extras().tail += line;
  Extras().tail += '\n';
}

void HiveKey::KeepLine(const std::u16string* afterValue, std::string_view line) {
  std::string* lines = nullptr;
  if (afterValue) {
    // When afterValue names no value, the line falls back to the lines before the first value.
    if (HiveValue* value = ValueAt(*afterValue)) lines = &Kept(*value).trailing;
  }
  if (!lines) lines = &Extras().leading;
  *lines += line;
  *lines += '\n';
}

}  // namespace velmora
