#include "platform/registry/Hive.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/HexDigit.h"

namespace velmora {
namespace {

constexpr std::string_view kFirstLine = "WINE REGISTRY Version 2";
// The string buffers of loads and saves keep their memory up to this many units.
constexpr size_t kKeptUnits = 1 << 16;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The lines of a text read in pieces, without their line feeds. Positions count from the
// start of the text. CR LF line ends become line feeds when the first line ends with one.
// What lies before the released position may be dropped, so that a large file is never
// held whole; a line's view lasts until the next line is read.
class Lines {
 public:
  explicit Lines(const Hive::Source& read) : read_(read) {}

  std::optional<std::string_view> Next() {
    // Each byte is searched once, however long the line: a piece is searched as it comes (from
    // the byte before it, a carriage return that the line feed may turn into its line end).
    size_t searched = position_;
    size_t stop = std::string_view::npos;
    while ((stop = Held().find('\n', searched - base_)) == std::string_view::npos) {
      searched = std::max(searched, base_ + size_ - (size_ > 0 ? 1 : 0));
      if (!Fill()) break;
    }
    const std::string_view held = Held();
    const size_t from = position_ - base_;
    if (from >= held.size()) return {};
    if (stop == std::string_view::npos) stop = held.size();
    lineStart_ = position_;
    position_ = base_ + stop + 1;
    ++number_;
    return held.substr(from, stop - from);
  }
  size_t LineStart() const { return lineStart_; }
  // The number of the last line read, 1 for the first.
  size_t Number() const { return number_; }
  // Where the next line starts: the end of what has been read.
  size_t Position() const { return std::min(position_, base_ + size_); }
  // The text from `from` (not released) to `to`.
  std::string_view Text(size_t from, size_t to) const {
    return Held().substr(from - base_, to - from);
  }
  void Release(size_t upTo) { released_ = upTo; }
  bool Crlf() const { return crlf_; }
  bool ReadFailed() const { return failed_; }

 private:
  std::string_view Held() const { return {buffer_.get(), size_}; }

  // Reads the next piece behind what is held; false at the end.
  bool Fill() {
    if (ended_) return false;
    // What was released goes once it is most of what is held.
    const size_t drop = released_ - base_;
    if (drop > 0 && drop >= size_ / 2) {
      std::memmove(buffer_.get(), buffer_.get() + drop, size_ - drop);
      size_ -= drop;
      base_ = released_;
    }
    // A carriage return held back from the last piece goes before this one.
    const size_t start = size_;
    if (std::exchange(heldReturn_, false)) buffer_[size_++] = '\r';
    // Small files are read with a small buffer; large ones with pieces of kPiece bytes.
    if (capacity_ - size_ < kSmallestRead) Grow(std::max(2 * capacity_, kSmallestRead * 2));
    const int64_t got = read_(buffer_.get() + size_, std::min(capacity_ - size_, kPiece));
    if (got <= 0) {
      ended_ = true;
      failed_ = got < 0;
      return size_ > start;
    }
    size_ += static_cast<size_t>(got);
    Convert(start);
    return true;
  }

  void Grow(size_t capacity) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }

  // Decides the line ends at the first line feed, then turns CR LF into LF from `start` on. A
  // carriage return at the end waits for the next piece.
  void Convert(size_t start) {
    if (!decided_) {
      // No line feed came before this piece.
      const size_t firstEnd = Held().find('\n', start);
      if (firstEnd == std::string_view::npos) return;
      decided_ = true;
      crlf_ = firstEnd > 0 && buffer_[firstEnd - 1] == '\r';
      start = 0;
    }
    if (!crlf_) return;
    size_t out = start;
    for (size_t in = start; in < size_; ++in) {
      if (buffer_[in] == '\r' && in + 1 < size_ && buffer_[in + 1] == '\n') continue;
      buffer_[out++] = buffer_[in];
    }
    size_ = out;
    if (out > start && buffer_[out - 1] == '\r') {
      --size_;
      heldReturn_ = true;
    }
  }

  static constexpr size_t kPiece = 256 << 10;
  static constexpr size_t kSmallestRead = 4 << 10;

  const Hive::Source& read_;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t base_ = 0;  // the position of the buffer's first byte
  size_t position_ = 0;
  size_t lineStart_ = 0;
  size_t number_ = 0;
  size_t released_ = 0;
  bool decided_ = false;
  bool crlf_ = false;
  bool heldReturn_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// Decodes one UTF-8 character at `at`; an invalid byte is dropped, as Wine drops it.
void AppendUtf8(std::string_view text, size_t& at, std::u16string& out) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  int length = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (lead >= 0xF5) length = -1;
  if (length < 0) return;
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  char32_t code = lead & (0x3F >> length);
  for (int i = 0; i < length; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return;
    code = code << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  if (code < kMinimum[length] || code > 0x10FFFF) return;
  if (code <= 0xFFFF) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (code >> 10));
    out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
  }
}

// Reads an escaped string up to `end`; the position moves past the delimiter. Nothing when the
// delimiter is missing.
bool ParseStringInto(std::string_view text, size_t& at, char end, std::u16string& out) {
  out.clear();
  while (at < text.size() && text[at] != end) {
    // A run of plain ASCII characters is widened as a whole.
    size_t plain = at;
    while (plain < text.size() && text[plain] != end && text[plain] != '\\' &&
           static_cast<unsigned char>(text[plain]) < 0x80) {
      ++plain;
    }
    if (plain > at) {
      const size_t start = out.size();
      out.resize(start + plain - at);
      std::copy(text.begin() + at, text.begin() + plain, out.begin() + start);
      at = plain;
      continue;
    }
    if (text[at] == '\\' && at + 1 < text.size()) {
      const char c = text[++at];
      static constexpr std::string_view kLetters = "abefnrtv";
      static constexpr char16_t kControls[] = {7, 8, 27, 12, 10, 13, 9, 11};
      if (const size_t letter = kLetters.find(c); letter != std::string_view::npos) {
        out += kControls[letter];
        ++at;
        continue;
      }
      if (c == 'x') {
        ++at;
        char16_t value = u'x';
        if (at < text.size() && IsHexDigit(text[at])) {
          value = 0;
          for (int i = 0; i < 4 && at < text.size() && IsHexDigit(text[at]); ++i) {
            value = static_cast<char16_t>(value * 16 + HexDigitValue(text[at++]));
          }
        }
        out += value;
        continue;
      }
      if (c >= '0' && c <= '7') {
        char16_t value = 0;
        for (int i = 0; i < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++i) {
          value = static_cast<char16_t>(value * 8 + (text[at++] - '0'));
        }
        out += value;
        continue;
      }
      // Any other escaped character stands for itself.
    }
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      out += static_cast<char16_t>(text[at++]);
    } else {
      AppendUtf8(text, at, out);
    }
  }
  if (at >= text.size()) return false;
  ++at;
  return true;
}

std::optional<std::u16string> ParseString(std::string_view text, size_t& at, char end) {
  std::u16string out;
  if (!ParseStringInto(text, at, end, out)) return {};
  return out;
}

// The units as UTF-16LE with a null unit at the end.
void Utf16BytesWithNull(const std::u16string& units, Bytes& bytes) {
  bytes.assign(units.size() * 2 + 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
}

// strtoul(text, 16) as the value loader uses it: blanks, a sign, "0x", then digits.
uint32_t ParseDword(std::string_view text) {
  text = SkipSpaces(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      IsHexDigit(text[2])) {
    text.remove_prefix(2);
  }
  uint64_t value = 0;
  for (; !text.empty() && IsHexDigit(text[0]); text.remove_prefix(1)) {
    value = value > (UINT64_MAX >> 4) ? UINT64_MAX : value << 4 | HexDigitValue(text[0]);
  }
  return static_cast<uint32_t>(negative ? 0 - value : value);
}

// Hexadecimal digit values by byte, -1 for any other byte.
constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[c] = static_cast<int8_t>(HexDigitValue(c));
  return values;
}();

// The usual form "xx,xx,...": two digits and a comma at a time; stops at anything else.
void ParsePlainHex(std::string_view& text, Bytes& out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = 0;
  for (; at + 3 <= text.size() && in[at + 2] == ','; at += 3) {
    const int high = kHexValues[in[at]];
    const int low = kHexValues[in[at + 1]];
    if ((high | low) < 0) break;
    out += static_cast<char>(high << 4 | low);
  }
  text.remove_prefix(at);
}

// Comma-separated hex bytes, continued on the next line after a trailing backslash.
bool ParseHex(std::string_view text, Lines& lines, Bytes& out) {
  while (true) {
    out.reserve(out.size() + text.size() / 3 + 1);
    ParsePlainHex(text, out);
    while (!text.empty() && IsHexDigit(text[0])) {
      unsigned value = 0;
      while (!text.empty() && IsHexDigit(text[0])) {
        value = value * 16 + HexDigitValue(text[0]);
        if (value > 0xFF) return false;
        text.remove_prefix(1);
      }
      out += static_cast<char>(value);
      text = SkipSpaces(text);
      if (!text.empty() && text[0] == ',') text.remove_prefix(1);
      text = SkipSpaces(text);
    }
    text = SkipSpaces(text);
    if (text.empty()) return true;
    if (text[0] != '\\') return false;
    // A continuation at the very end of the file ends the data: nothing follows it.
    const auto next = lines.Next();
    if (!next) return true;
    text = SkipSpaces(*next);
  }
}

struct DataType {
  std::string_view tag;
  uint32_t type;
  bool isString;
};

constexpr DataType kDataTypes[] = {
    {"\"", regType::Sz, true},
    {"str:\"", regType::Sz, true},
    {"str(2):\"", regType::ExpandSz, true},
    {"str(7):\"", regType::MultiSz, true},
    {"hex:", regType::Binary, false},
    {"dword:", regType::Dword, false},
};

// Reads the data after "name=" into the value; false when it is malformed.
bool ParseData(std::string_view data, Lines& lines, uint32_t& type, Bytes& bytes) {
  for (const auto& candidate : kDataTypes) {
    if (!data.starts_with(candidate.tag)) continue;
    type = candidate.type;
    data.remove_prefix(candidate.tag.size());
    if (candidate.isString) {
      size_t at = 0;
      // One buffer for all the strings of a load.
      thread_local std::u16string text;
      const bool read = ParseStringInto(data, at, '"', text);
      if (read) Utf16BytesWithNull(text, bytes);
      if (text.capacity() > kKeptUnits) text = {};
      return read;
    }
    if (type == regType::Dword) {
      const uint32_t value = ParseDword(data);
      bytes.assign(4, '\0');
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
      return true;
    }
    return ParseHex(data, lines, bytes);
  }
  if (!data.starts_with("hex(")) return false;
  data.remove_prefix(4);
  uint64_t number = 0;
  size_t digits = 0;
  for (; digits < data.size() && IsHexDigit(data[digits]); ++digits) {
    number = number * 16 + HexDigitValue(data[digits]);
  }
  if (digits == 0 || data.substr(digits, 2) != "):") return false;
  type = static_cast<uint32_t>(number);
  return ParseHex(data.substr(digits + 2), lines, bytes);
}

// Sets the value that the line names into `name`; false when the line sets none. `original` is
// the line as the file has it, continuation lines included, when its data could not be read.
bool LoadValue(HiveKey& key, size_t lineStart, std::string_view line, Lines& lines,
               std::u16string& name) {
  name.clear();
  size_t at = 1;
  if (line[0] == '"' && !ParseStringInto(line, at, '"', name)) return false;
  std::string_view rest = SkipSpaces(line.substr(at));
  if (rest.empty() || rest[0] != '=') return false;
  rest = SkipSpaces(rest.substr(1));
  uint32_t type = regType::None;
  // One buffer for the data of all values of a load.
  thread_local Bytes data;
  data.clear();
  const bool read = ParseData(rest, lines, type, data);
  if (read) key.SetValue(name, type, data);
  if (data.capacity() > kKeptUnits) data = {};
  if (read) return true;
  std::string_view original = lines.Text(lineStart, lines.Position());
  if (original.ends_with('\n')) original.remove_suffix(1);
  key.SetUnreadValue(name, std::string(original));
  return true;
}

// The keys of the current key line, from the hive's root down; times not yet known are 0.
using Chain = std::vector<HiveKey*>;

void UpdateTime(const Chain& chain, uint64_t modified) {
  for (auto it = chain.rbegin(); it != chain.rend() && (*it)->modified == 0; ++it) {
    (*it)->modified = modified;
  }
}

bool TooDeep(std::u16string_view path) {
  size_t depth = 0;
  for (size_t start = 0; start < path.size();) {
    size_t stop = path.find(u'\\', start);
    if (stop == std::u16string_view::npos) stop = path.size();
    if (stop > start && ++depth > Hive::kMaxDepth) return true;
    start = stop + 1;
  }
  return false;
}

enum class KeyLine { Loaded, Malformed, TooDeep };

// The seconds after a key's name, read as " %u" reads them; the usual form, up to ten digits
// that fit, is read here, anything else by sscanf.
std::optional<unsigned> KeyLineSeconds(std::string_view rest) {
  const size_t first = rest.find_first_not_of(" \t\n\v\f\r");
  if (first != std::string_view::npos) {
    size_t end = first;
    uint64_t value = 0;
    while (end < rest.size() && end - first < 10 && rest[end] >= '0' && rest[end] <= '9') {
      value = value * 10 + static_cast<unsigned>(rest[end++] - '0');
    }
    const bool digitFollows = end < rest.size() && rest[end] >= '0' && rest[end] <= '9';
    if (end > first && !digitFollows && value <= UINT32_MAX) return static_cast<unsigned>(value);
  }
  unsigned seconds = 0;
  const std::string text(rest);
  if (std::sscanf(text.c_str(), " %u", &seconds) == 1) return seconds;
  return std::nullopt;
}

// `path` is a buffer for the key's path.
KeyLine LoadKey(HiveKey& root, std::string_view line, Chain& chain, uint64_t& modified,
                uint64_t now, std::u16string& path) {
  size_t at = 1;
  if (!ParseStringInto(line, at, ']', path) || (!path.empty() && path[0] == u'\\')) {
    return KeyLine::Malformed;
  }
  if (TooDeep(path)) return KeyLine::TooDeep;
  const auto seconds = KeyLineSeconds(line.substr(at));
  modified = seconds ? *seconds * Hive::kTicksPerSecond + Hive::kTicks1970 : now;
  chain.assign(1, &root);
  size_t start = 0;
  while (start < path.size()) {
    size_t stop = path.find(u'\\', start);
    if (stop == std::u16string::npos) stop = path.size();
    if (stop > start) {
      chain.push_back(&chain.back()->Add(std::u16string_view(path).substr(start, stop - start)));
    }
    start = stop + 1;
  }
  return KeyLine::Loaded;
}

bool LoadKeyOption(HiveKey& key, const Chain& chain, std::string_view line) {
  if (line.starts_with("#time=")) {
    uint64_t modified = 0;
    for (const char c : line.substr(6)) {
      if (!IsHexDigit(c)) break;
      modified = modified << 4 | HexDigitValue(c);
    }
    UpdateTime(chain, modified);
  } else if (line.starts_with("#class=\"")) {
    size_t at = 8;
    if (auto parsed = ParseString(line, at, '"')) key.SetClassName(std::move(*parsed));
  } else if (line.starts_with("#link")) {
    key.isLink = true;
  } else {
    return false;
  }
  return true;
}

// Which characters go out as they are: printable ASCII except "\" and the quotes of the place.
using PlainCharacters = std::array<bool, 128>;

constexpr PlainCharacters PlainExcept(std::string_view quotes) {
  PlainCharacters plain{};
  for (int c = 32; c < 128; ++c) {
    plain[c] = c != '\\' && quotes.find(static_cast<char>(c)) == std::string_view::npos;
  }
  return plain;
}

constexpr PlainCharacters kPlainInStrings = PlainExcept("\"");
constexpr PlainCharacters kPlainInKeyNames = PlainExcept("[]");

// Writes a string with the escapes of the file format: "\" and the quotes get a backslash.
void DumpString(std::u16string_view text, const PlainCharacters& plainCharacters,
                std::string& out) {
  static constexpr std::string_view kEscapes = ".......abtnvfr.............e....";
  const auto plain = [&plainCharacters](char16_t c) { return c < 128 && plainCharacters[c]; };
  char buffer[16];
  for (size_t i = 0; i < text.size(); ++i) {
    // Runs of characters that need no escape go out as a whole.
    size_t run = i;
    while (run < text.size() && plain(text[run])) ++run;
    if (run > i) {
      const size_t start = out.size();
      out.resize(start + run - i);
      std::copy(text.begin() + i, text.begin() + run, out.begin() + start);
      i = run - 1;
      continue;
    }
    const char16_t c = text[i];
    const bool hasNext = i + 1 < text.size();
    if (c > 127) {
      const bool hexFollows =
          hasNext && text[i + 1] < 128 && IsHexDigit(static_cast<char>(text[i + 1]));
      std::snprintf(buffer, sizeof buffer, hexFollows ? "\\x%04x" : "\\x%x", c);
      out += buffer;
    } else if (c < 32) {
      if (kEscapes[c] != '.') {
        out += '\\';
        out += kEscapes[c];
      } else {
        const bool octalFollows = hasNext && text[i + 1] >= u'0' && text[i + 1] <= u'7';
        std::snprintf(buffer, sizeof buffer, octalFollows ? "\\%03o" : "\\%o", c);
        out += buffer;
      }
    } else {
      // A backslash or a quote.
      out += '\\';
      out += static_cast<char>(c);
    }
  }
}

void Utf16Units(std::string_view bytes, std::u16string& units) {
  units.resize(bytes.size() / 2);
  for (size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
}

bool DumpAsString(const HiveValue& value, std::string& out) {
  if (value.type != regType::Sz && value.type != regType::ExpandSz &&
      value.type != regType::MultiSz) {
    return false;
  }
  const std::string_view data = value.data;
  if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 ||
      data[data.size() - 2] != 0) {
    return false;
  }
  if (value.type != regType::Sz) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "str(%x):", value.type);
    out += buffer;
  }
  out += '"';
  // One buffer for all the strings of a save.
  thread_local std::u16string units;
  Utf16Units(data, units);
  DumpString(std::u16string_view(units).substr(0, units.size() - 1), kPlainInStrings, out);
  if (units.capacity() > kKeptUnits) units = {};
  out += "\"\n";
  return true;
}

void DumpValue(const HiveValue& value, std::string& out) {
  const size_t start = out.size();
  if (value.name.empty()) {
    out += "@=";
  } else {
    out += '"';
    DumpString(value.name, kPlainInStrings, out);
    out += "\"=";
  }
  size_t count = out.size() - start;
  if (DumpAsString(value, out)) return;
  char buffer[32];
  if (value.type == regType::Dword && value.data.size() == 4) {
    // "dword:" and eight digits, the most significant byte (the last) first.
    char dword[15] = "dword:";
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(value.data[3 - i]);
      dword[6 + 2 * i] = kLowerHexDigits[byte >> 4];
      dword[7 + 2 * i] = kLowerHexDigits[byte & 0x0F];
    }
    dword[14] = '\n';
    out.append(dword, sizeof dword);
    return;
  }
  const int tag = value.type == regType::Binary
                      ? std::snprintf(buffer, sizeof buffer, "hex:")
                      : std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
  out += buffer;
  count += tag;
  // Written in place: three characters a byte, and a line break of four after at most 25.
  const size_t size = value.data.size();
  const size_t written = out.size();
  out.resize(written + 3 * size + 4 * (size / 25 + 2) + 1);
  char* at = out.data() + written;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    *at++ = kLowerHexDigits[byte >> 4];
    *at++ = kLowerHexDigits[byte & 0x0F];
    count += 2;
    if (i + 1 < size) {
      *at++ = ',';
      if (++count > 76) {
        at = std::copy_n("\\\n  ", 4, at);
        count = 2;
      }
    }
  }
  *at++ = '\n';
  out.resize(static_cast<size_t>(at - out.data()));
}

void DumpValues(const HiveKey& key, std::string& out) {
  out += key.LeadingLines();
  for (const auto& value : key.Values()) {
    if (value.Original().empty()) {
      DumpValue(value, out);
    } else {
      out += value.Original();
      out += '\n';
    }
    out += value.Trailing();
  }
  out += key.TailLines();
}

// "] seconds" and the "#time=" line of a key line: the seconds since 1970 in decimal, the
// FILETIME in hexadecimal with its low half in eight digits.
void AppendKeyTimes(uint64_t modified, std::string& out) {
  const auto seconds = static_cast<uint32_t>(static_cast<int64_t>(modified - Hive::kTicks1970) /
                                             static_cast<int64_t>(Hive::kTicksPerSecond));
  char buffer[48];
  char* at = std::end(buffer);
  const auto hex = [&at](uint32_t value, int minimum) {
    for (int digits = 0; digits < minimum || value != 0; ++digits, value >>= 4) {
      *--at = kLowerHexDigits[value & 0x0F];
    }
  };
  *--at = '\n';
  hex(static_cast<uint32_t>(modified), 8);
  hex(static_cast<uint32_t>(modified >> 32), 1);
  at -= 7;
  std::copy_n("\n#time=", 7, at);
  uint32_t rest = seconds;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  *--at = ' ';
  *--at = ']';
  out.append(at, std::end(buffer));
}

// The saved text on its way out: collected in pieces of about kPiece bytes, each handed on
// once full, with CR LF line ends when the hive was read with them.
class Output {
 public:
  Output(const Hive::Writer& write, bool crlf) : write_(write), crlf_(crlf) {}

  std::string& Text() { return text_; }
  bool Failed() const { return failed_; }
  void PieceDone(bool last) {
    if (failed_ || (!last && text_.size() < kPiece)) return;
    if (crlf_) {
      withCarriageReturns_.clear();
      for (const char c : text_) {
        if (c == '\n') withCarriageReturns_ += '\r';
        withCarriageReturns_ += c;
      }
    }
    failed_ = !write_(crlf_ ? withCarriageReturns_ : text_);
    text_.clear();
  }

  static constexpr size_t kPiece = 256 << 10;

 private:
  const Hive::Writer& write_;
  bool crlf_;
  bool failed_ = false;
  std::string text_;
  std::string withCarriageReturns_;
};

// `path` is the key's path; it is extended for the sub-keys and restored before returning.
void DumpKey(const HiveKey& key, std::string& path, Output& output) {
  if (output.Failed()) return;
  std::string& out = output.Text();
  const bool hasLines = !key.LeadingLines().empty() || !key.TailLines().empty();
  if (!key.Values().empty() || key.Subkeys().empty() || key.ClassName() || key.isLink || hasLines) {
    out += "\n[";
    out += path;
    AppendKeyTimes(key.modified, out);
    if (key.ClassName()) {
      out += "#class=\"";
      DumpString(*key.ClassName(), kPlainInStrings, out);
      out += "\"\n";
    }
    if (key.isLink) out += "#link\n";
    DumpValues(key, out);
    output.PieceDone(false);
  }
  const size_t length = path.size();
  for (const auto& subkey : key.Subkeys()) {
    if (length > 0) path += "\\\\";
    DumpString(subkey->Name(), kPlainInKeyNames, path);
    DumpKey(*subkey, path, output);
    path.resize(length);
  }
}

}  // namespace

Hive::Hive() : store_(std::make_unique<HiveStore>()), root_(store_->Make<HiveKey>(*store_, u"")) {}

Hive::Hive(std::string_view relativeTo, uint64_t now) : Hive() {
  preamble_ = std::string(kFirstLine) + "\n;; All keys relative to " + std::string(relativeTo) +
              "\n\n#arch=win64\n";
  root_->modified = now;
}

uint64_t Hive::Now() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch());
  return kTicks1970 + static_cast<uint64_t>(since1970.count()) * 10;
}

std::optional<Hive> Hive::Parse(std::string_view text, uint64_t now) {
  const Source read = [text](char* buffer, size_t size) mutable -> int64_t {
    const size_t count = std::min(size, text.size());
    std::copy_n(text.data(), count, buffer);
    text.remove_prefix(count);
    return static_cast<int64_t>(count);
  };
  bool readFailed = false;
  return Parse(read, now, readFailed);
}

std::optional<Hive> Hive::Parse(const Source& read, uint64_t now, bool& readFailed,
                                size_t* stoppedAt) {
  Lines lines(read);
  // Where reading stopped, when it stops before the end.
  const auto stop = [&] {
    if (stoppedAt) *stoppedAt = std::max<size_t>(lines.Number(), 1);
    return std::optional<Hive>();
  };
  const auto first = lines.Next();
  readFailed = lines.ReadFailed();
  if (!first || *first != kFirstLine) return stop();

  Hive hive;
  hive.crlf_ = lines.Crlf();
  HiveKey* key = nullptr;
  // Where a line the loader does not understand is kept: after the last value read in the
  // last key that loaded, at the end of that key when it follows an unreadable key line, or
  // before the first key.
  HiveKey* keeper = nullptr;
  // The name of the last value read in the key, and buffers the lines are read into.
  std::u16string lastValue;
  bool haveLastValue = false;
  std::u16string name;
  std::u16string path;
  bool anyKey = false;
  Chain chain;
  uint64_t modified = now;
  const auto keep = [&](std::string_view line) {
    if (keeper && !key) {
      keeper->KeepTailLine(line);
    } else if (keeper) {
      keeper->KeepLine(haveLastValue ? &lastValue : nullptr, line);
    } else {
      hive.preamble_ += line;
      hive.preamble_ += '\n';
    }
  };
  while (const auto next = lines.Next()) {
    const size_t lineStart = lines.LineStart();
    // Lines before this one are done with; the preamble's until the first key.
    if (anyKey) lines.Release(lineStart);
    const std::string_view line = SkipSpaces(*next);
    if (line.empty() || (!anyKey && line[0] != '[')) continue;  // the preamble holds it
    if (line[0] == '[') {
      const bool first = !anyKey;
      if (first) {
        // Everything before the first key line is kept as it was.
        hive.preamble_ = std::string(lines.Text(0, lineStart));
        anyKey = true;
      } else if (key) {
        UpdateTime(chain, modified);
      }
      const KeyLine loaded = LoadKey(*hive.root_, line, chain, modified, now, path);
      if (loaded == KeyLine::TooDeep) return stop();
      // Saving writes a blank line before every key, so the preamble does without its own.
      if (first && loaded == KeyLine::Loaded && hive.preamble_.ends_with("\n\n")) {
        hive.preamble_.pop_back();
      }
      if (loaded == KeyLine::Loaded) {
        key = keeper = chain.back();
        haveLastValue = false;
        continue;
      }
      key = nullptr;
    } else if (key && (line[0] == '@' || line[0] == '"')) {
      if (LoadValue(*key, lineStart, line, lines, name)) {
        lastValue.swap(name);
        haveLastValue = true;
        continue;
      }
    } else if (key && line[0] == '#' && LoadKeyOption(*key, chain, line)) {
      continue;
    }
    keep(*next);
  }
  readFailed = lines.ReadFailed();
  if (readFailed) return stop();
  if (key) UpdateTime(chain, modified);
  // A file without keys is all preamble.
  if (!anyKey) hive.preamble_ = std::string(lines.Text(0, lines.Position()));
  if (hive.root_->modified == 0) hive.root_->modified = now;
  hive.loadedBytes_ = lines.Position();
  return hive;
}

bool Hive::Serialize(const Writer& write) const {
  Output output(write, crlf_);
  output.Text().reserve(Output::kPiece + Output::kPiece / 4);
  output.Text() = preamble_;
  if (!preamble_.empty() && preamble_.back() != '\n') output.Text() += '\n';
  std::string path;
  DumpKey(*root_, path, output);
  output.PieceDone(true);
  return !output.Failed();
}

std::string Hive::Serialize() const {
  std::string out;
  // Saves mostly follow small changes of a loaded hive.
  out.reserve(loadedBytes_ + loadedBytes_ / 8 + preamble_.size() + 1);
  Serialize([&out](std::string_view piece) {
    out += piece;
    return true;
  });
  return out;
}

}  // namespace velmora
