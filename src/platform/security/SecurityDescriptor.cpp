/*
 * Converts SecurityDescriptor to and from SDDL text and the self-relative binary layout. The token
 * tables serve both directions: ParseTokens and ParseRights read SDDL codes, while FormatRights
 * and ToSddl write them. FromSddl splits the text into O:, G:, D: and S: parts; an S: part is
 * accepted and its value ignored. The binary helpers read and write little-endian 16- and 32-bit
 * fields, with bounds checks on every read. FromBytes follows the header's offsets to the owner
 * SID, the group SID and the access list.
 */
#include "platform/security/SecurityDescriptor.h"

#include <charconv>

namespace velmora {
namespace {

// Pairs an SDDL code with its value; all four tables use it.
struct Token {
  const char* code;
  uint32_t value;
};

// Rights as SDDL spells them; aggregates first, so that output prefers them.
constexpr Token kAggregateRights[] = {
    {"FA", 0x1F01FF}, {"FR", 0x120089}, {"FW", 0x120116}, {"FX", 0x1200A0},
    {"KA", 0xF003F},  {"KR", 0x20019},  {"KW", 0x20006},  {"KX", 0x20019},
};
constexpr Token kSingleRights[] = {
    {"GA", 0x10000000}, {"GR", 0x80000000}, {"GW", 0x40000000}, {"GX", 0x20000000}, {"RC", 0x20000},
    {"SD", 0x10000},    {"WD", 0x40000},    {"WO", 0x80000},    {"RP", 0x10},       {"WP", 0x20},
    {"CC", 0x1},        {"DC", 0x2},        {"LC", 0x4},        {"SW", 0x8},        {"LO", 0x80},
    {"DT", 0x40},       {"CR", 0x100},
};
constexpr Token kAceFlags[] = {
    {"OI", Ace::kObjectInherit}, {"CI", Ace::kContainerInherit}, {"NP", Ace::kNoPropagate},
    {"IO", Ace::kInheritOnly},   {"ID", Ace::kInherited},
};
constexpr Token kDaclFlags[] = {
    {"P", SecurityDescriptor::kDaclProtected},
    {"AR", SecurityDescriptor::kDaclAutoInheritRequired},
    {"AI", SecurityDescriptor::kDaclAutoInherited},
};

// Reads a run of two-letter (or one-letter) tokens; false on an unknown one.
template <size_t N>
bool ParseTokens(std::string_view text, const Token (&tokens)[N], uint32_t& value) {
  // At each position, the first table token that prefixes the text is taken and its value ORed in.
  // For example, "CCDC" gives 0x1|0x2 = 0x3. Empty text succeeds with `value` unchanged, and
  // `value` is never reset, so callers start it at 0.
  while (!text.empty()) {
    bool matched = false;
    for (const auto& token : tokens) {
      const std::string_view code = token.code;
      if (text.starts_with(code)) {
        value |= token.value;
        text.remove_prefix(code.size());
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

std::optional<uint32_t> ParseRights(std::string_view text) {
  // Rejects "0x" with no digits, bad digits and trailing characters (for example "0x1FZ").
  // from_chars also fails on values wider than 32 bits.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    if (text.size() == 2 || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
  }
  // An aggregate must be the whole field. "FAGR" falls through to the single tokens and fails,
  // because FA is not among them.
  for (const auto& token : kAggregateRights) {
    if (text == token.code) return token.value;
  }
  uint32_t value = 0;
  if (!ParseTokens(text, kSingleRights, value)) return {};
  return value;
}

// An exact aggregate match wins. Otherwise every single right wholly inside the mask is listed in
// table order, and hex is used when any bit is left over or the mask is 0. For example, 0x3 gives
// "CCDC", 0x203 gives "0x203" and 0 gives "0x0".
std::string FormatRights(uint32_t mask) {
  for (const auto& token : kAggregateRights) {
    if (mask == token.value) return token.code;
  }
  std::string text;
  uint32_t covered = 0;
  for (const auto& token : kSingleRights) {
    if ((mask & token.value) == token.value) {
      text += token.code;
      covered |= token.value;
    }
  }
  if (covered == mask && !text.empty()) return text;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", mask);
  return buffer;
}

std::optional<Ace> ParseAce(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // Splits into at most six fields; the sixth keeps any further semicolons, so the SID parse
  // decides on them.
  while (fields.size() < 6) {
    const size_t stop = text.find(';', start);
    fields.push_back(text.substr(start, stop == std::string_view::npos ? text.npos : stop - start));
    if (stop == std::string_view::npos) break;
    start = stop + 1;
  }
  // Fewer than six fields fail, and the object-type fields (fourth and fifth) must be empty.
  if (fields.size() != 6 || !fields[3].empty() || !fields[4].empty()) return {};
  Ace ace;
  if (fields[0] == "A") {
    ace.type = Ace::kAllow;
  } else if (fields[0] == "D") {
    ace.type = Ace::kDeny;
  } else {
    return {};
  }
  uint32_t flags = 0;
  const auto rights = ParseRights(fields[2]);
  const auto sid = Sid::Parse(fields[5]);
  // Only ACE flag codes are accepted here, so "OICI" gives 0x03, while "P" fails.
  if (!ParseTokens(fields[1], kAceFlags, flags) || !rights || !sid) return {};
  ace.flags = static_cast<uint8_t>(flags);
  ace.mask = *rights;
  ace.sid = *sid;
  return ace;
}

// "D:" and what follows up to the next part: flags, then "(...)" entries.
bool ParseDacl(std::string_view text, SecurityDescriptor& descriptor) {
  // Everything before the first "(" is the list's flags; for example "PAI(A;;FA;;;WD)" reads P and
  // AI. The present flag is set even for a bare "D:".
  const size_t firstAce = text.find('(');
  const std::string_view flags = text.substr(0, firstAce);
  descriptor.control |= SecurityDescriptor::kDaclPresent;
  if (flags == "NO_ACCESS_CONTROL") {
    // A list that is there but null: everyone may do everything.
    descriptor.dacl.reset();
    // NO_ACCESS_CONTROL followed by any entry fails.
    return firstAce == std::string_view::npos;
  }
  uint32_t control = 0;
  if (!ParseTokens(flags, kDaclFlags, control)) return false;
  descriptor.control |= static_cast<uint16_t>(control);
  descriptor.dacl.emplace();
  text.remove_prefix(flags.size());
  // Each entry must start right at "(" and have its ")". Any text between entries or after the
  // last one makes the parse fail.
  while (!text.empty()) {
    const size_t close = text.find(')');
    if (text[0] != '(' || close == std::string_view::npos) return false;
    const auto ace = ParseAce(text.substr(1, close - 1));
    if (!ace) return false;
    descriptor.dacl->push_back(*ace);
    text.remove_prefix(close + 1);
  }
  return true;
}

// Little-endian, low byte first; the bytes must already be sized to hold the field.
void Put16(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

std::optional<uint32_t> Get32(std::string_view bytes, size_t at) {
  // Testing `at > size` first keeps `size - at` from wrapping around.
  if (at > bytes.size() || bytes.size() - at < 4) return {};
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

std::optional<uint16_t> Get16(std::string_view bytes, size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return {};
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::optional<std::vector<Ace>> AclFromBytes(std::string_view bytes) {
  // Reading before the size check is harmless, because Get16 checks bounds. A list of revision 2
  // or 4 is accepted; its size must cover the 8-byte header and fit the input. A count of 0 gives
  // an empty list.
  const auto size = Get16(bytes, 2);
  const auto count = Get16(bytes, 4);
  if (bytes.size() < 8 || (bytes[0] != 2 && bytes[0] != 4) || !size || !count ||
      *size > bytes.size() || *size < 8) {
    return {};
  }
  const std::string_view acl = bytes.substr(0, *size);
  std::vector<Ace> aces;
  size_t at = 8;
  for (uint16_t i = 0; i < *count; ++i) {
    const auto aceSize = Get16(acl, at + 2);
    const auto mask = Get32(acl, at + 4);
    // Each entry is type, flags, a 16-bit size and a 32-bit mask, followed by the SID. Checking
    // every size (at least 16) against what remains keeps `at` within the list.
    if (!aceSize || !mask || *aceSize < 16 || acl.size() - at < *aceSize) return {};
    const auto type = static_cast<uint8_t>(acl[at]);
    if (type != Ace::kAllow && type != Ace::kDeny) return {};
    const auto sid = Sid::FromBytes(acl.substr(at + 8, *aceSize - 8));
    if (!sid) return {};
    aces.push_back({type, static_cast<uint8_t>(acl[at + 1]), *mask, *sid});
    at += *aceSize;
  }
  return aces;
}

// Each entry's size is 8 plus its SID bytes; the header records revision 2, the total size and the
// entry count.
Bytes AclToBytes(const std::vector<Ace>& aces) {
  Bytes body;
  for (const auto& ace : aces) {
    const Bytes sid = ace.sid.ToBytes();
    Bytes entry(8, '\0');
    entry[0] = static_cast<char>(ace.type);
    entry[1] = static_cast<char>(ace.flags);
    Put16(entry, 2, static_cast<uint16_t>(8 + sid.size()));
    Put32(entry, 4, ace.mask);
    body += entry + sid;
  }
  Bytes header(8, '\0');
  header[0] = 2;
  Put16(header, 2, static_cast<uint16_t>(8 + body.size()));
  Put16(header, 4, static_cast<uint16_t>(aces.size()));
  return header + body;
}

}  // namespace

std::optional<SecurityDescriptor> SecurityDescriptor::FromSddl(std::string_view text) {
  SecurityDescriptor descriptor;
  // Each part is a letter and ":"; a later O or G part replaces an earlier one.
  while (!text.empty()) {
    if (text.size() < 2 || text[1] != ':') return {};
    const char part = text[0];
    text.remove_prefix(2);
    // A part ends where the next "X:" begins outside an entry.
    size_t end = 0;
    int depth = 0;
    for (; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')') --depth;
      // Outside parentheses, a part letter followed by ":" starts the next part only after ")", at
      // the very start, or anywhere within O and G. So "O:BAG:BAD:(A;CI;KR;;;BU)" splits into
      // owner "BA", group "BA" and a list of one entry.
      if (depth == 0 && end + 1 < text.size() && text[end + 1] == ':' &&
          (text[end] == 'O' || text[end] == 'G' || text[end] == 'D' || text[end] == 'S') &&
          (end == 0 || text[end - 1] == ')' || part == 'O' || part == 'G')) {
        break;
      }
    }
    const std::string_view value = text.substr(0, end);
    text.remove_prefix(end);
    if (part == 'O' || part == 'G') {
      const auto sid = Sid::Parse(value);
      if (!sid) return {};
      (part == 'O' ? descriptor.owner : descriptor.group) = *sid;
    } else if (part == 'D') {
      if (!ParseDacl(value, descriptor)) return {};
    } else if (part != 'S') {
      return {};
    }
  }
  return descriptor;
}

// Writes parts in the order O, G, D and never writes an S part. List flags come in table order (P,
// AR, AI), and each entry in the form "(A;flags;rights;;;sid)".
std::string SecurityDescriptor::ToSddl() const {
  std::string text;
  if (owner) text += "O:" + owner->ToSddl();
  if (group) text += "G:" + group->ToSddl();
  if (!dacl) {
    // A present but null list is written out; a missing one leaves the part away.
    return control & kDaclPresent ? text + "D:NO_ACCESS_CONTROL" : text;
  }
  text += "D:";
  for (const auto& flag : kDaclFlags) {
    if (control & flag.value) text += flag.code;
  }
  for (const auto& ace : *dacl) {
    text += ace.type == Ace::kAllow ? "(A;" : "(D;";
    for (const auto& flag : kAceFlags) {
      if (ace.flags & flag.value) text += flag.code;
    }
    text += ";" + FormatRights(ace.mask) + ";;;" + ace.sid.ToSddl() + ")";
  }
  return text;
}

std::optional<SecurityDescriptor> SecurityDescriptor::FromBytes(std::string_view bytes) {
  // The header has revision 1, control at byte 2, and owner, group and list offsets at bytes 4, 8
  // and 16. Only self-relative input is accepted, and only the list flags are kept from control.
  if (bytes.size() < 20 || bytes[0] != 1) return {};
  const auto control = Get16(bytes, 2);
  const auto ownerAt = Get32(bytes, 4);
  const auto groupAt = Get32(bytes, 8);
  const auto daclAt = Get32(bytes, 16);
  if (!control || !ownerAt || !groupAt || !daclAt || !(*control & kSelfRelative)) return {};
  SecurityDescriptor descriptor;
  descriptor.control =
      *control & (kDaclPresent | kDaclAutoInheritRequired | kDaclAutoInherited | kDaclProtected);
  // The nested optional tells a zero offset (no SID, which succeeds) from an offset that is out of
  // range or unparsable (which fails).
  const auto sidAt = [&](uint32_t offset) -> std::optional<std::optional<Sid>> {
    if (offset == 0) return std::optional<Sid>();
    if (offset >= bytes.size()) return {};
    const auto sid = Sid::FromBytes(bytes.substr(offset));
    if (!sid) return {};
    return std::optional<Sid>(*sid);
  };
  const auto owner = sidAt(*ownerAt);
  const auto group = sidAt(*groupAt);
  if (!owner || !group) return {};
  descriptor.owner = *owner;
  descriptor.group = *group;
  // A present flag with offset 0 leaves `dacl` empty but keeps kDaclPresent in control, so ToSddl
  // writes NO_ACCESS_CONTROL.
  if ((*control & kDaclPresent) && *daclAt != 0) {
    if (*daclAt >= bytes.size()) return {};
    descriptor.dacl = AclFromBytes(bytes.substr(*daclAt));
    if (!descriptor.dacl) return {};
  }
  return descriptor;
}

Bytes SecurityDescriptor::ToBytes() const {
  Bytes bytes(20, '\0');
  bytes[0] = 1;
  // The present flag is forced on whenever a list exists; a null list keeps the flag only when
  // control already has it.
  Put16(bytes, 2, static_cast<uint16_t>(control | kSelfRelative | (dacl ? kDaclPresent : 0)));
  if (dacl) {
    // After the 20-byte header come the list, owner and group, in that order. Each part's offset
    // is the length written so far, and absent parts keep offset 0.
    Put32(bytes, 16, static_cast<uint32_t>(bytes.size()));
    bytes += AclToBytes(*dacl);
  }
  if (owner) {
    Put32(bytes, 4, static_cast<uint32_t>(bytes.size()));
    bytes += owner->ToBytes();
  }
  if (group) {
    Put32(bytes, 8, static_cast<uint32_t>(bytes.size()));
    bytes += group->ToBytes();
  }
  return bytes;
}

}  // namespace velmora
