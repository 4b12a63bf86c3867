/*
 * Administers disk shares of this computer and grants an account rights on registry keys and host
 * files. Share requests reach the Shares service only when the server name means this computer,
 * and ShareError turns numeric results into text. A registry grant rewrites the key's own access
 * list through Grant and GrantedList. PassOn then adds inherited entries to each key below that
 * has a descriptor of its own. File grants look the account up the same way and hand the write to
 * HostFileSecurity, while ShareInfo50 separately builds a fixed 42-byte share record.
 */
#include "platform/security/privAdmin.h"

#include <map>

#include "base/TextCompare.h"
#include "codec/CodePage.h"
#include "platform/registry/vlmRegistry.h"
#include "platform/security/AccessCheck.h"

namespace velmora {
namespace {

constexpr uint8_t kInheritOnlyForObjects = Ace::kObjectInherit | Ace::kInheritOnly;  // 9

}  // namespace

privAdmin::privAdmin(Registry& registry, const PathMap& paths, const SecurityStore& store,
                     const HostFileSecurity& files, const Shares& shares, std::string login,
                     std::string computerName)
    : registry_(registry),
      paths_(paths),
      store_(store),
      files_(files),
      shares_(shares),
      login_(std::move(login)),
      computerName_(std::move(computerName)) {}

// Leading backslashes are dropped, so a UNC-style name compares by its bare name; an empty name or
// "." also means this computer.
bool privAdmin::IsThisComputer(const std::string& ServerName) const {
  std::string name = ServerName;
  while (name.starts_with("\\")) name.erase(0, 1);
  return name.empty() || name == "." || CompareText(name, computerName_, TextCompareMode) == 0;
}

bool privAdmin::Failed(int32_t code, const std::string& ServerName,
                       std::string* ErrorDescription) const {
  // The description is written only on failure, so a caller's earlier text survives a success.
  if (code != 0 && ErrorDescription) *ErrorDescription = ShareError(code, ServerName);
  return code != 0;
}

bool privAdmin::ShareAdd(const std::string& ServerName, std::string& Path, std::string& ShareName,
                         const std::string& /*Password*/, const std::string& Remark,
                         std::string* ErrorDescription) {
  // Any share under the given name is removed first and the result ignored, so a missing share is
  // no error and an existing one is replaced.
  ShareDel(ServerName, ShareName);
  // Upper-casing happens in place on the caller's strings, before they are passed to Add.
  for (std::string* text : {&ShareName, &Path}) {
    for (auto& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // A remote server name never reaches the Shares service; it fails with kNotFound and the
  // matching description.
  const int32_t code =
      IsThisComputer(ServerName) ? shares_.Add(ShareName, Path, Remark) : Shares::kNotFound;
  return !Failed(code, ServerName, ErrorDescription);
}

bool privAdmin::ShareDel(const std::string& ServerName, const std::string& ShareName,
                         std::string* ErrorDescription) {
  const int32_t code = IsThisComputer(ServerName) ? shares_.Delete(ShareName) : Shares::kNotFound;
  return !Failed(code, ServerName, ErrorDescription);
}

std::optional<std::vector<Ace>> privAdmin::GrantedList(const std::optional<std::vector<Ace>>& old,
                                                       const Sid& sid, uint32_t mask) {
  // A missing or empty list yields nothing, which Grant reports as Granted::No and SetFileAccess
  // as false.
  if (!old || old->empty()) return {};
  std::vector<Ace> list;
  for (const auto& ace : *old) {
    // Every entry for the account is removed, denials included, so a second grant replaces the
    // first rather than adding to it; for example [allow Everyone, deny X] granted to X becomes
    // [allow Everyone, X inherit-only, X container-inherit].
    if (!(ace.sid == sid)) list.push_back(ace);
  }
  list.push_back({Ace::kAllow, kInheritOnlyForObjects, mask, sid});
  list.push_back({Ace::kAllow, Ace::kContainerInherit, mask, sid});
  return list;
}

bool privAdmin::SetRegAccess(const std::string& UserName, int32_t MainKey,
                             const std::string& KeyPath, uint32_t Mask,
                             std::string* ErrorDescription) {
  const auto fail = [ErrorDescription](std::string text) {
    if (ErrorDescription) *ErrorDescription = std::move(text);
    return false;
  };
  // login_ is passed to the lookup alongside the host accounts.
  const auto sid = AccessCheck::LookupAccountName(UserName, login_, files_.Accounts());
  if (!sid) return fail("No mapping between account names and security IDs was done.");
  // A key that does not open stops the call before any descriptor is touched; its nonzero code
  // becomes the system message.
  if (const int32_t opened = registry_.OpenKey(MainKey, KeyPath); opened != 0) {
    return fail(vlmRegistry::SystemMessage(opened));
  }
  constexpr const char* kNotWritten = "The key security of the machine could not be written.";
  switch (Grant(MainKey, KeyPath, *sid, Mask)) {
    case Granted::No:
      return fail("The key has no access list to add the right to.");
    case Granted::NotWritten:
      return fail(kNotWritten);
    case Granted::Yes:
      break;
  }
  // Sub-keys are handled only after the key itself was written; a failure part-way leaves the keys
  // already processed changed.
  for (const std::string& below : store_.OwnKeysBelow(MainKey, KeyPath)) {
    // A line of a key that is gone grants nothing to anybody.
    if (registry_.OpenKey(MainKey, below) != 0) continue;
    if (!PassOn(MainKey, below, *sid, Mask)) return fail(kNotWritten);
  }
  return true;
}

// What the key above passes on reaches a key below with a list of its own as inherited entries
// after its own ones, which stay, denials too; a list protected from inheritance takes none.
bool privAdmin::PassOn(int32_t root, const std::string& path, const Sid& sid, uint32_t mask) {
  SecurityDescriptor descriptor = store_.Get(root, path);
  // Having nothing to do counts as success, so protected lists and keys without a list do not fail
  // SetRegAccess.
  if ((descriptor.control & SecurityDescriptor::kDaclProtected) || !descriptor.dacl) return true;
  std::vector<Ace>& list = *descriptor.dacl;
  // Earlier inherited entries for the account are dropped first, so repeated grants leave one pair
  // rather than piling up.
  std::erase_if(list,
                [&](const Ace& ace) { return ace.sid == sid && (ace.flags & Ace::kInherited); });
  list.push_back(
      {Ace::kAllow, static_cast<uint8_t>(Ace::kInherited | kInheritOnlyForObjects), mask, sid});
  list.push_back(
      {Ace::kAllow, static_cast<uint8_t>(Ace::kInherited | Ace::kContainerInherit), mask, sid});
  return store_.Set(root, path, descriptor);
}

privAdmin::Granted privAdmin::Grant(int32_t root, const std::string& path, const Sid& sid,
                                    uint32_t mask) {
  // Works on a copy; the stored descriptor changes only through Set, and only its access list is
  // replaced.
  SecurityDescriptor descriptor = store_.Get(root, path);
  const auto list = GrantedList(descriptor.dacl, sid, mask);
  if (!list) return Granted::No;
  descriptor.dacl = list;
  return store_.Set(root, path, descriptor) ? Granted::Yes : Granted::NotWritten;
}

bool privAdmin::WritableByAll(const std::string& hostPath) const {
  constexpr uint32_t kWriteData = 0x2;
  const auto descriptor = files_.Descriptor(hostPath);
  // No descriptor means false; otherwise the bit for writing data must be among the rights
  // Everyone gets.
  return descriptor && (AccessCheck::EffectiveRights(*descriptor, sids::Everyone()) & kWriteData);
}

bool privAdmin::SetFileAccess(const std::string& UserName, const std::string& Path, uint32_t Mask) {
  const auto sid = AccessCheck::LookupAccountName(UserName, login_, files_.Accounts());
  const auto host = paths_.ToHost(Path);
  if (!sid || !host) return false;
  const auto descriptor = files_.Descriptor(*host);
  // GrantedList serves here only as a check that the file has a nonempty list; its result is
  // dropped and HostFileSecurity writes the grant.
  if (!descriptor || !GrantedList(descriptor->dacl, *sid, Mask)) return false;
  return files_.Grant(*host, *sid, Mask);
}

std::string privAdmin::ShareError(int32_t Code, const std::string& ServerName) {
  static const std::map<int32_t, std::string> kMessages = {
      {87, "An invalid parameter has been passed to NetShareAdd."},
      {123, "The character or file system name is invalid."},
      {124, "Invalid level for server_info structure."},
      {234, "More data is available."},
      {2102, "Networking has not been started on this computer."},
      {2114, "The server has not been started on this computer."},
      {2118, "Unable to create share."},
      {2123, "The buffer size specified for the server_info structure was too small."},
      {2127, "There has been an error on the remote computer."},
      {2310, "The computer [2:] was not found."},
      {2351,
       "Invalid server name. If the server is a Windows '9X machine, check to make sure file "
       "sharing is enabled."},
  };
  const auto found = kMessages.find(Code);
  // Unknown codes fall back to a generic form that carries the code itself.
  const std::string& form =
      found != kMessages.end()
          ? found->second
          : "Unknown error # [1:] while sharing resource (no description available).";
  std::string message = form;
  for (const auto& [placeholder, value] :
       {std::pair<std::string, std::string>{"[1:]", std::to_string(Code)}, {"[2:]", ServerName}}) {
    // The search resumes after the inserted value, so a value containing the placeholder is not
    // expanded again; for example code 9999 gives "Unknown error # 9999 while sharing resource (no
    // description available).", and 2310 with server HOST gives "The computer HOST was not found."
    for (size_t at = message.find(placeholder); at != std::string::npos;
         at = message.find(placeholder, at + value.size())) {
      message.replace(at, placeholder.size(), value);
    }
  }
  return message;
}

Bytes privAdmin::ShareInfo50(const std::string& ShareName, const std::string& Password,
                             uint32_t remarkAddress, uint32_t pathAddress) {
  // All 42 bytes start as zero, so short names and passwords stay zero-padded.
  Bytes record(42, '\0');
  Bytes name = CodePage::Utf8ToAnsi(ShareName);
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // At most 12 name bytes go at offset 0, after conversion to the ANSI code page and upper-casing;
  // bytes 12 and 13 stay zero.
  record.replace(0, std::min<size_t>(name.size(), 12), name.substr(0, 12));
  // Read little-endian, bytes 14 and 15 form 0x0102, which is 258.
  record[14] = 0x02;  // flags 258: full access, persistent
  record[15] = 0x01;
  for (int i = 0; i < 4; ++i) {
    // Both addresses are stored little-endian, the remark's at offset 16 and the path's at offset
    // 20.
    record[16 + i] = static_cast<char>(remarkAddress >> (8 * i));
    record[20 + i] = static_cast<char>(pathAddress >> (8 * i));
  }
  // The password is cut to 8 bytes and written at both offset 24 and offset 33; byte 41 stays
  // zero.
  const Bytes password = CodePage::Utf8ToAnsi(Password).substr(0, 8);
  record.replace(24, password.size(), password);
  record.replace(33, password.size(), password);
  return record;
}

}  // namespace velmora
