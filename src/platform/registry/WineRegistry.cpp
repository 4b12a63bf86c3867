/*
 * Implements the registry on the three hive files of a Wine prefix by mapping each predefined root
 * to one or two locations, where a location is a hive plus the names leading from its root. Key
 * operations start from Resolve, which follows symbolic links across hives and answers with a
 * hive's load error. Reads then search the keys that exist; writes go through Modify or
 * ModifyFile, which refuse while the prefix's Wine server runs and keep the reason a save failed.
 * For HKEY_CLASSES_ROOT, reads merge the user's keys over the machine's, and WriteTarget chooses
 * which of the two a write changes.
 */
#include "platform/registry/WineRegistry.h"

#include <algorithm>

#include "codec/CodePage.h"
#include "platform/registry/RegistryData.h"

namespace velmora {
namespace {

// This limits how many links FollowLinks takes in a row, so a link that leads back to itself still
// ends. Past the limit, further links are walked as plain keys.
constexpr int kMaxLinkDepth = 16;
// A link key keeps its target as string data in this value, as a path that starts with
// kRegistryPrefix.
constexpr std::u16string_view kLinkValue = u"SymbolicLinkValue";
constexpr std::u16string_view kRegistryPrefix = u"\\Registry\\";

std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> names;
  size_t start = 0;
  // The <= lets the loop reach the name after the last separator; start then passes the size and
  // the loop ends.
  while (start <= path.size()) {
    size_t stop = path.find(u'\\', start);
    if (stop == std::u16string_view::npos) stop = path.size();
    if (stop > start) names.emplace_back(path.substr(start, stop - start));
    start = stop + 1;
  }
  return names;
}

std::vector<std::u16string> Names(std::string_view path) {
  return SplitPath(CodePage::Utf8ToUtf16(path));
}

std::vector<std::u16string> Joined(std::vector<std::u16string> head,
                                   const std::vector<std::u16string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

bool SameName(std::u16string_view left, std::u16string_view right) {
  return HiveKey::CompareNames(left, right) == 0;
}

std::u16string LinkTarget(const HiveKey& key) {
  const HiveValue* value = key.FindValue(kLinkValue);
  // A link without that value gives an empty target, which FollowLinks passes over.
  return value ? CodePage::Utf8ToUtf16(RegistryData::Text(value->data)) : std::u16string();
}

// The `index`th distinct name of the keys' lists (each sorted by name) merged in one pass;
// a name in an earlier key hides the same name in a later one. Nothing past the end.
template <class ListOf, class NameOf>
auto NthOfMerged(const std::vector<const HiveKey*>& keys, uint32_t index, ListOf listOf,
                 NameOf nameOf) -> decltype(&*listOf(keys[0]).begin()) {
  using Item = decltype(&*listOf(keys[0]).begin());
  // With only one key there is nothing to merge, so the index goes straight into its list.
  if (keys.size() == 1) {
    const auto list = listOf(keys[0]);
    return index < list.size() ? &list[index] : nullptr;
  }
  // at[k] counts how many entries of key k's list the merge has already used.
  std::vector<size_t> at(keys.size(), 0);
  for (uint32_t seen = 0;; ++seen) {
    Item smallest = nullptr;
    for (size_t k = 0; k < keys.size(); ++k) {
      const auto list = listOf(keys[k]);
      if (at[k] == list.size()) continue;
      // This picks the smallest unread name across all lists. On a tie the earliest key's entry is
      // kept, because only a strictly smaller name replaces it.
      if (!smallest || HiveKey::CompareNames(nameOf(list[at[k]]), nameOf(*smallest)) < 0) {
        smallest = &list[at[k]];
      }
    }
    if (!smallest) return nullptr;
    const std::u16string_view name = nameOf(*smallest);
    for (size_t k = 0; k < keys.size(); ++k) {
      const auto list = listOf(keys[k]);
      // Every list holding that name moves past it, so the name counts once however many keys hold
      // it. For example, the lists A, C and B, C give A, B and C for index 0, 1 and 2, and C is
      // taken from the first key.
      if (at[k] < list.size() && SameName(nameOf(list[at[k]]), name)) ++at[k];
    }
    // Each pass yields one distinct name, so a call walks index + 1 names over all the keys.
    if (seen == index) return smallest;
  }
}

}  // namespace

// All three hive files share one lock file in the prefix.
WineRegistry::WineRegistry(std::string machineRoot, HostFileSystem& files,
                           const WineServerProbe& server)
    : machineRoot_(std::move(machineRoot)),
      server_(server),
      machine_(machineRoot_ + "/system.reg", "\\\\Machine",
               machineRoot_ + "/.velmora-registry.lock", files),
      user_(machineRoot_ + "/user.reg", std::string("\\\\User\\\\") + kUserSid,
            machineRoot_ + "/.velmora-registry.lock", files),
      default_(machineRoot_ + "/userdef.reg", "\\\\User\\\\.Default",
               machineRoot_ + "/.velmora-registry.lock", files) {}

// HiveId::Users has no file of its own. Every caller returns before reaching here with it, so the
// default case only serves Machine.
HiveFile& WineRegistry::File(HiveId hive) {
  switch (hive) {
    case HiveId::User:
      return user_;
    case HiveId::Default:
      return default_;
    default:
      return machine_;
  }
}

WineRegistry::Resolved WineRegistry::Resolve(int32_t root, std::string_view path) {
  // Clearing the reason here lets LastDenialReason describe only the current call.
  denialReason_.clear();
  const auto names = Names(path);
  const auto classes = SplitPath(u"Software\\Classes");
  Resolved resolved;
  switch (root) {
    case hkey::LocalMachine:
      resolved.locations = {{HiveId::Machine, names}};
      break;
    case hkey::CurrentUser:
      resolved.locations = {{HiveId::User, names}};
      break;
    // The user's location comes first, so reads prefer HKCU\Software\Classes and its names hide
    // the machine's in enumeration.
    case hkey::ClassesRoot:
      resolved.locations = {{HiveId::User, Joined(classes, names)},
                            {HiveId::Machine, Joined(classes, names)}};
      break;
    case hkey::CurrentConfig:
      resolved.locations = {
          {HiveId::Machine,
           Joined(SplitPath(u"System\\CurrentControlSet\\Hardware Profiles\\Current"), names)}};
      break;
    case hkey::Users:
      // HKEY_USERS itself has no hive; EnumKey lists its two users from a fixed table.
      if (names.empty()) {
        resolved.locations = {{HiveId::Users, {}}};
      } else if (SameName(names[0], u".Default")) {
        resolved.locations = {{HiveId::Default, {names.begin() + 1, names.end()}}};
      } else if (SameName(names[0], CodePage::Utf8ToUtf16(kUserSid))) {
        resolved.locations = {{HiveId::User, {names.begin() + 1, names.end()}}};
      } else {
        // Only .Default and kUserSid exist under HKEY_USERS, so any other name is a missing key.
        resolved.error = winerror::FileNotFound;
      }
      break;
    case hkey::PerformanceData:
    case hkey::DynData:
      resolved.error = winerror::FileNotFound;
      break;
    default:
      resolved.error = winerror::InvalidParameter;
      break;
  }
  for (auto& location : resolved.locations) {
    if (location.hive == HiveId::Users) continue;
    // A hive that cannot be read answers every call with its error, never as if it were empty.
    resolved.error = File(location.hive).LoadError();
    if (resolved.error) break;
    const HiveId before = location.hive;
    // FollowLinks hands the location back unchanged when no link on the path applies.
    location = FollowLinks(std::move(location), 0);
    // A link may lead into another hive, which has to be readable too.
    if (location.hive != before) resolved.error = File(location.hive).LoadError();
    if (resolved.error) break;
  }
  return resolved;
}

WineRegistry::Location WineRegistry::FollowLinks(Location location, int depth) {
  if (location.hive == HiveId::Users) return location;
  const HiveKey* key = &File(location.hive).Current().Root();
  for (size_t i = 0; i < location.names.size(); ++i) {
    key = key->Find(location.names[i]);
    if (!key) return location;
    // A link met at the depth limit is walked into as an ordinary key.
    if (!key->isLink || depth >= kMaxLinkDepth) continue;
    const std::u16string target = LinkTarget(*key);
    if (target.size() <= kRegistryPrefix.size() ||
        !SameName(std::u16string_view(target).substr(0, kRegistryPrefix.size()), kRegistryPrefix)) {
      continue;
    }
    // rest holds the names below the link and is appended to the target, so the walk goes on from
    // there. For example, names A, L, B where L links to \Registry\Machine\X\Y become Machine with
    // X, Y, B.
    const std::vector<std::u16string> rest(location.names.begin() + i + 1, location.names.end());
    auto targetNames = SplitPath(std::u16string_view(target).substr(kRegistryPrefix.size()));
    if (!targetNames.empty() && SameName(targetNames[0], u"Machine")) {
      targetNames.erase(targetNames.begin());
      return FollowLinks({HiveId::Machine, Joined(targetNames, rest)}, depth + 1);
    }
    // A User target needs a second name to pick the hive: .Default means userdef.reg, and any
    // other name means user.reg.
    if (targetNames.size() >= 2 && SameName(targetNames[0], u"User")) {
      const HiveId hive = SameName(targetNames[1], u".Default") ? HiveId::Default : HiveId::User;
      targetNames.erase(targetNames.begin(), targetNames.begin() + 2);
      return FollowLinks({hive, Joined(targetNames, rest)}, depth + 1);
    }
  }
  // When there is no link, the key is missing or the target can't be used, the location stays as
  // it was.
  return location;
}

// Links are not followed here because Resolve has applied them already; a missing name gives
// nullptr.
const HiveKey* WineRegistry::Find(const Location& location) {
  if (location.hive == HiveId::Users) return nullptr;
  const HiveKey* key = &File(location.hive).Current().Root();
  for (const auto& name : location.names) {
    key = key->Find(name);
    if (!key) return nullptr;
  }
  return key;
}

std::vector<const HiveKey*> WineRegistry::ExistingKeys(const Resolved& resolved) {
  std::vector<const HiveKey*> keys;
  for (const auto& location : resolved.locations) {
    if (const HiveKey* key = Find(location)) keys.push_back(key);
  }
  return keys;
}

const WineRegistry::Location& WineRegistry::WriteTarget(const Resolved& resolved) {
  // Only the two-location HKEY_CLASSES_ROOT case has a choice. It takes the user's location when
  // the key exists there, and otherwise the last location, which is the machine's.
  if (resolved.locations.size() == 2 && Find(resolved.locations[0])) return resolved.locations[0];
  return resolved.locations.back();
}

int32_t WineRegistry::RefuseWhileServerRuns() {
  // Only the write paths call this, so reads still work while the server runs.
  if (!server_.Running(machineRoot_)) return winerror::Success;
  denialReason_ =
      "A running Windows program (the Wine server of this machine) holds the registry; "
      "close it and try again.";
  return winerror::AccessDenied;
}

int32_t WineRegistry::ModifyFile(HiveFile& file, const std::function<int32_t(Hive&)>& change) {
  const int32_t result = file.Modify(change);
  // The file's account of why saving failed becomes the text that LastDenialReason returns.
  if (!file.WriteFailure().empty()) denialReason_ = file.WriteFailure();
  return result;
}

int32_t WineRegistry::Modify(const Location& location,
                             const std::function<int32_t(HiveKey&)>& change, bool createMissing) {
  // HKEY_USERS itself is a fixed list of users, so nothing can be written there.
  if (location.hive == HiveId::Users) return winerror::AccessDenied;
  // The depth is checked before the server check or any change.
  if (createMissing && location.names.size() > Hive::kMaxDepth) return winerror::BadKey;
  if (const int32_t refused = RefuseWhileServerRuns()) return refused;
  // The walk repeats on the hive given to the change instead of reusing keys found earlier,
  // because the change runs on the file's newest state.
  return ModifyFile(File(location.hive), [&](Hive& hive) {
    HiveKey* key = &hive.Root();
    for (const auto& name : location.names) {
      HiveKey* next = key->Find(name);
      // Without createMissing, a missing key on the way fails the whole change with FileNotFound.
      if (!next && !createMissing) return winerror::FileNotFound;
      if (!next) {
        next = &key->Add(name);
        // Each key created on the way gets a fresh modification time.
        next->modified = Hive::Now();
      }
      key = next;
    }
    return change(*key);
  });
}

int32_t WineRegistry::OpenKey(int32_t root, std::string_view path) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  // HKEY_USERS itself has no hive to search, so opening it succeeds.
  if (resolved.locations.front().hive == HiveId::Users) return winerror::Success;
  return ExistingKeys(resolved).empty() ? winerror::FileNotFound : winerror::Success;
}

int32_t WineRegistry::CreateKey(int32_t root, std::string_view path) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  // A key that already exists in any location succeeds without a write, so the running server does
  // not refuse it.
  if (!ExistingKeys(resolved).empty() || resolved.locations.front().hive == HiveId::Users) {
    return winerror::Success;
  }
  return Modify(
      WriteTarget(resolved), [](HiveKey&) { return winerror::Success; }, true);
}

int32_t WineRegistry::DeleteKey(int32_t root, std::string_view path) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  for (const auto& location : resolved.locations) {
    const HiveKey* key = Find(location);
    if (!key) continue;
    // A key with sub-keys needs DeleteTree, and a hive's root has no parent to be removed from, so
    // both are refused.
    if (!key->Subkeys().empty() || location.names.empty()) return winerror::AccessDenied;
    Location parent = location;
    const std::u16string name = parent.names.back();
    parent.names.pop_back();
    // Only the first location that holds the key is deleted, so for HKEY_CLASSES_ROOT the user's
    // copy goes and the machine's one stays visible.
    return Modify(
        parent,
        [&](HiveKey& above) {
          above.modified = Hive::Now();
          return above.Remove(name) ? winerror::Success : winerror::FileNotFound;
        },
        false);
  }
  return winerror::FileNotFound;
}

int32_t WineRegistry::DeleteTree(int32_t root, std::string_view path) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  int32_t result = winerror::FileNotFound;
  // Unlike DeleteKey, this removes the key from every location that holds it, one hive change per
  // location, and stops at the first nonzero result.
  for (const auto& location : resolved.locations) {
    if (!Find(location)) continue;
    if (location.names.empty()) return winerror::AccessDenied;
    Location parent = location;
    const std::u16string name = parent.names.back();
    parent.names.pop_back();
    result = Modify(
        parent,
        [&](HiveKey& above) {
          above.modified = Hive::Now();
          return above.Remove(name) ? winerror::Success : winerror::FileNotFound;
        },
        false);
    if (result) return result;
  }
  return result;
}

int32_t WineRegistry::QueryInfo(int32_t root, std::string_view path, RegistryKeyInfo& info) {
  // The counts come from enumerating, so merged HKEY_CLASSES_ROOT names count once. Name lengths
  // are in UTF-16 units.
  info = {};
  std::string name;
  for (uint32_t index = 0; EnumKey(root, path, index, name) == winerror::Success; ++index) {
    ++info.subkeys;
    info.longestSubkeyName =
        std::max<uint32_t>(info.longestSubkeyName, CodePage::Utf8ToUtf16(name).size());
  }
  uint32_t type = 0;
  Bytes data;
  for (uint32_t index = 0; EnumValue(root, path, index, name, type, data) == winerror::Success;
       ++index) {
    ++info.values;
    info.longestValueName =
        std::max<uint32_t>(info.longestValueName, CodePage::Utf8ToUtf16(name).size());
    info.longestData = std::max<uint32_t>(info.longestData, data.size());
  }
  // Both loops stop at any error, so a missing key counts nothing, and OpenKey then gives the
  // call's code.
  return OpenKey(root, path);
}

int32_t WineRegistry::EnumKey(int32_t root, std::string_view path, uint32_t index,
                              std::string& name) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  if (resolved.locations.front().hive == HiveId::Users) {
    // The users come in a fixed order: .Default first, then kUserSid.
    const std::u16string users[] = {u".Default", CodePage::Utf8ToUtf16(kUserSid)};
    if (index >= std::size(users)) return winerror::NoMoreItems;
    name = CodePage::Utf16ToUtf8(users[index]);
    return winerror::Success;
  }
  const auto keys = ExistingKeys(resolved);
  if (keys.empty()) return winerror::FileNotFound;
  const auto* found = NthOfMerged(
      keys, index, [](const HiveKey* key) { return key->Subkeys(); },
      [](const HiveKey* key) { return key->Name(); });
  // Sub-key lists hold key pointers, so found points at a pointer, which is why (*found) is used
  // below.
  if (!found) return winerror::NoMoreItems;
  name = CodePage::Utf16ToUtf8((*found)->Name());
  return winerror::Success;
}

int32_t WineRegistry::QueryValue(int32_t root, std::string_view path, std::string_view name,
                                 uint32_t& type, Bytes& data) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  const auto keys = ExistingKeys(resolved);
  if (keys.empty()) return winerror::FileNotFound;
  const std::u16string wanted = CodePage::Utf8ToUtf16(name);
  // Keys are tried in resolve order, so the user's class value wins over a machine value with the
  // same name.
  for (const HiveKey* key : keys) {
    if (const HiveValue* value = key->FindValue(wanted)) {
      type = value->type;
      data = value->data;
      return winerror::Success;
    }
  }
  return winerror::FileNotFound;
}

int32_t WineRegistry::SetValue(int32_t root, std::string_view path, std::string_view name,
                               uint32_t type, const Bytes& data) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  const auto keys = ExistingKeys(resolved);
  // SetValue never creates the key; the key must already exist in some location.
  if (keys.empty()) return winerror::FileNotFound;
  return Modify(
      WriteTarget(resolved),
      [&](HiveKey& key) {
        key.SetValue(CodePage::Utf8ToUtf16(name), type, data);
        key.modified = Hive::Now();
        return winerror::Success;
      },
      false);
}

int32_t WineRegistry::DeleteValue(int32_t root, std::string_view path, std::string_view name) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  const std::u16string wanted = CodePage::Utf8ToUtf16(name);
  for (const auto& location : resolved.locations) {
    const HiveKey* key = Find(location);
    // The value is deleted only from the first location that holds it, so a value of the same name
    // in a later location shows through afterwards.
    if (!key || !key->FindValue(wanted)) continue;
    return Modify(
        location,
        [&](HiveKey& target) {
          target.RemoveValue(wanted);
          target.modified = Hive::Now();
          return winerror::Success;
        },
        false);
  }
  return winerror::FileNotFound;
}

namespace {

// The key at the first `depth` names below the hive's root; nullptr when one is missing.
HiveKey* KeyAt(Hive& hive, const std::vector<std::u16string>& names, size_t depth) {
  HiveKey* key = &hive.Root();
  // With depth 0 this gives the root. The loop stops at the first missing name and leaves nullptr.
  for (size_t i = 0; key && i < depth; ++i) key = key->Find(names[i]);
  return key;
}

}  // namespace

// What exists is found first; the hive they all lie in is then changed once, on its newest
// state, and saved once.
int32_t WineRegistry::DeleteTogether(int32_t root, const std::vector<Deletion>& deletions) {
  struct Target {
    Location location;
    std::optional<std::u16string> value;
  };
  std::vector<Target> targets;
  for (const Deletion& deletion : deletions) {
    // Every deletion is resolved before anything changes, so an error in any path ends the whole
    // set with nothing written.
    const Resolved resolved = Resolve(root, deletion.path);
    if (resolved.error) return resolved.error;
    for (const Location& location : resolved.locations) {
      const HiveKey* key = Find(location);
      if (!key) continue;
      if (!deletion.value) {
        // A hive's root can't be deleted, and asking for it refuses the whole set.
        if (location.names.empty()) return winerror::AccessDenied;
        targets.push_back({location, std::nullopt});
        continue;
      }
      std::u16string name = CodePage::Utf8ToUtf16(*deletion.value);
      if (key->FindValue(name)) targets.push_back({location, std::move(name)});
    }
  }
  if (targets.empty()) return winerror::FileNotFound;
  const HiveId hive = targets.front().location.hive;
  for (const Target& target : targets) {
    // All targets must lie in one hive, because only that one file is changed and saved.
    // HKEY_USERS has no hive to change.
    if (target.location.hive != hive || hive == HiveId::Users) return winerror::AccessDenied;
  }
  if (const int32_t refused = RefuseWhileServerRuns()) return refused;
  return ModifyFile(File(hive), [&](Hive& current) {
    for (const Target& target : targets) {
      const auto& names = target.location.names;
      // A tree is removed from its parent and a value from its own key, so trees stop one name
      // short. Roots were refused above, so names is never empty here.
      const size_t depth = target.value ? names.size() : names.size() - 1;
      // Keys are looked up again in the current state. A key that is gone by now, or was removed
      // by an earlier target in this set, is skipped.
      HiveKey* key = KeyAt(current, names, depth);
      const bool removed =
          key && (target.value ? key->RemoveValue(*target.value) : key->Remove(names.back()));
      if (removed) key->modified = Hive::Now();
    }
    // The change succeeds even when nothing was left to remove, because existence was checked
    // before.
    return winerror::Success;
  });
}

int32_t WineRegistry::EnumValue(int32_t root, std::string_view path, uint32_t index,
                                std::string& name, uint32_t& type, Bytes& data) {
  const Resolved resolved = Resolve(root, path);
  if (resolved.error) return resolved.error;
  const auto keys = ExistingKeys(resolved);
  if (keys.empty()) return winerror::FileNotFound;
  // Earlier keys win: the user's classes hide the machine's values of the same name.
  const HiveValue* found = NthOfMerged(
      keys, index, [](const HiveKey* key) { return key->Values(); },
      [](const HiveValue& value) { return value.name; });
  // An index past the last merged name ends the enumeration.
  if (!found) return winerror::NoMoreItems;
  name = CodePage::Utf16ToUtf8(found->name);
  type = found->type;
  data = found->data;
  return winerror::Success;
}

// Lists each hive file whose load failed, with its path and the line where reading stopped.
std::vector<Registry::Damage> WineRegistry::Damaged() {
  std::vector<Damage> damaged;
  for (HiveFile* file : {&machine_, &user_, &default_}) {
    if (file->LoadError() != winerror::Success) {
      damaged.push_back({file->Path(), file->DamagedAtLine()});
    }
  }
  return damaged;
}

}  // namespace velmora
