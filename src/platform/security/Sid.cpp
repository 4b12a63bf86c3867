/*
 * Converts security identifiers between three forms: the "S-1-authority-sub-..." text (plus
 * two-letter SDDL abbreviations from a fixed table), the binary form, and a value of authority
 * plus sub-authorities. Parse and ToSddl use the abbreviation table in opposite directions.
 * FromBytes and ToBytes mirror one layout: revision byte 1, a count byte, a six-byte big-endian
 * authority, then each sub-authority as four little-endian bytes. Host users and groups are
 * encoded under authority 22, and the sids namespace builds fixed identifiers directly.
 */
#include "platform/security/Sid.h"

#include <charconv>

namespace velmora {
namespace {

// One table row: a two-letter code and the full text form it stands for.
struct Abbreviation {
  const char* code;
  const char* sid;
};

// Searched in order by Parse (by code) and by ToSddl (by text); matching is exact and
// case-sensitive, so "wd" is not an abbreviation.
constexpr Abbreviation kAbbreviations[] = {
    {"WD", "S-1-1-0"},      {"CO", "S-1-3-0"},      {"CG", "S-1-3-1"},      {"NU", "S-1-5-2"},
    {"IU", "S-1-5-4"},      {"SU", "S-1-5-6"},      {"AN", "S-1-5-7"},      {"AU", "S-1-5-11"},
    {"RC", "S-1-5-12"},     {"SY", "S-1-5-18"},     {"LS", "S-1-5-19"},     {"NS", "S-1-5-20"},
    {"BA", "S-1-5-32-544"}, {"BU", "S-1-5-32-545"}, {"BG", "S-1-5-32-546"}, {"PU", "S-1-5-32-547"},
    {"AO", "S-1-5-32-548"}, {"SO", "S-1-5-32-549"}, {"PO", "S-1-5-32-550"}, {"BO", "S-1-5-32-551"},
    {"RE", "S-1-5-32-552"}, {"RU", "S-1-5-32-554"}, {"RD", "S-1-5-32-555"}, {"NO", "S-1-5-32-556"},
};

// Parses the whole text as decimal: empty text, a sign, any trailing character or a value beyond
// 64 bits yields nothing, so "12a" and "" both fail.
std::optional<uint64_t> Number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

}  // namespace

Sid::Sid(uint64_t authority, std::vector<uint32_t> subAuthorities)
    : authority_(authority), subAuthorities_(std::move(subAuthorities)) {}

namespace {
constexpr uint64_t kUnixAuthority = 22;
constexpr uint32_t kUnixUsers = 1;
constexpr uint32_t kUnixGroups = 2;
}  // namespace

Sid Sid::HostUser(uint32_t uid) {
  return Sid(kUnixAuthority, {kUnixUsers, uid});
}

Sid Sid::HostGroup(uint32_t gid) {
  return Sid(kUnixAuthority, {kUnixGroups, gid});
}

std::optional<uint32_t> Sid::HostUserId() const {
  // Only a two-part SID under the host authority qualifies; S-1-22-1-1000 gives 1000, while
  // S-1-22-2-1000 or S-1-22-1 gives nothing.
  if (authority_ != kUnixAuthority || subAuthorities_.size() != 2) return {};
  if (subAuthorities_[0] != kUnixUsers) return {};
  return subAuthorities_[1];
}

std::optional<uint32_t> Sid::HostGroupId() const {
  if (authority_ != kUnixAuthority || subAuthorities_.size() != 2) return {};
  if (subAuthorities_[0] != kUnixGroups) return {};
  return subAuthorities_[1];
}

std::optional<Sid> Sid::Parse(std::string_view text) {
  for (const auto& abbreviation : kAbbreviations) {
    // The abbreviation is resolved by parsing its table text, so "BA" yields the same value as
    // "S-1-5-32-544".
    if (text == abbreviation.code) return Parse(abbreviation.sid);
  }
  if (!text.starts_with("S-1-")) return {};
  text.remove_prefix(4);
  std::vector<uint64_t> parts;
  size_t start = 0;
  // After the prefix, "5-32-544" splits into 5, 32 and 544. Using <= means a trailing '-' leaves
  // an empty last field, which Number rejects, as it does the empty field in "--"; so "S-1-5-"
  // fails.
  while (start <= text.size()) {
    size_t stop = text.find('-', start);
    if (stop == std::string_view::npos) stop = text.size();
    const auto part = Number(text.substr(start, stop - start));
    if (!part) return {};
    parts.push_back(*part);
    start = stop + 1;
  }
  // The first field is the authority and must fit the six bytes ToBytes writes; at most 15 fields
  // may follow it.
  if (parts.empty() || parts.size() - 1 > kMaxSubAuthorities || parts[0] >= (1ull << 48)) return {};
  std::vector<uint32_t> subAuthorities;
  for (size_t i = 1; i < parts.size(); ++i) {
    // Each sub-authority must fit 32 bits, so "S-1-5-4294967296" fails.
    if (parts[i] > UINT32_MAX) return {};
    subAuthorities.push_back(static_cast<uint32_t>(parts[i]));
  }
  return Sid(parts[0], std::move(subAuthorities));
}

std::optional<Sid> Sid::FromBytes(std::string_view bytes, size_t* used) {
  // The 8-byte header and revision 1 are checked before anything else is read.
  if (bytes.size() < 8 || bytes[0] != 1) return {};
  const auto count = static_cast<unsigned char>(bytes[1]);
  // Example: count 2 needs 8 + 4*2 = 16 bytes; bytes past that length are ignored, and the length
  // is reported through used.
  const size_t length = 8 + 4 * static_cast<size_t>(count);
  if (count > kMaxSubAuthorities || bytes.size() < length) return {};
  uint64_t authority = 0;
  // The six authority bytes are read most significant first: 00 00 00 00 00 05 gives 5.
  for (int i = 2; i < 8; ++i) authority = authority << 8 | static_cast<unsigned char>(bytes[i]);
  std::vector<uint32_t> subAuthorities;
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k) {
      // Sub-authority bytes are read least significant first: 20 02 00 00 gives 0x220 = 544.
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[8 + 4 * i + k])) << (8 * k);
    }
    subAuthorities.push_back(value);
  }
  if (used) *used = length;
  return Sid(authority, std::move(subAuthorities));
}

std::string Sid::ToString() const {
  std::string text = "S-1-" + std::to_string(authority_);
  for (const uint32_t sub : subAuthorities_) text += "-" + std::to_string(sub);
  return text;
}

// For example S-1-5-18 comes back as "SY"; a SID not in the table keeps its full text.
std::string Sid::ToSddl() const {
  const std::string text = ToString();
  for (const auto& abbreviation : kAbbreviations) {
    if (text == abbreviation.sid) return abbreviation.code;
  }
  return text;
}

Bytes Sid::ToBytes() const {
  Bytes bytes(8 + 4 * subAuthorities_.size(), '\0');
  bytes[0] = 1;
  bytes[1] = static_cast<char>(subAuthorities_.size());
  // Writes the low 48 bits of the authority most significant first, the inverse of FromBytes.
  for (int i = 0; i < 6; ++i) bytes[2 + i] = static_cast<char>(authority_ >> (8 * (5 - i)));
  for (size_t i = 0; i < subAuthorities_.size(); ++i) {
    for (size_t k = 0; k < 4; ++k) {
      bytes[8 + 4 * i + k] = static_cast<char>(subAuthorities_[i] >> (8 * k));
    }
  }
  return bytes;
}

namespace sids {
Sid Everyone() {
  return Sid(1, {0});
}
Sid AuthenticatedUsers() {
  return Sid(5, {11});
}
Sid Administrators() {
  return Sid(5, {32, 544});
}
Sid Users() {
  return Sid(5, {32, 545});
}
Sid LocalSystem() {
  return Sid(5, {18});
}
Sid WineUser() {
  return Sid(5, {21, 0, 0, 0, 1000});
}
}  // namespace sids

}  // namespace velmora
