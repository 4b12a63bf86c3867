/*
 * Implements vlmRegistry on top of the Registry interface. Every call first expands its key path,
 * main key and write-back flags against the instance's base settings, then opens or creates the
 * key and reads, writes, enumerates or deletes through Registry. Stored data becomes UTF-8 text
 * according to its type. Typed reads (boolean, long, double) go through the string read and parse
 * the text leniently, salvaging a numeric start when the whole text is not a number. Typed writes
 * store text as a plain string value. Failures go to lastErrorCode_ and lastErrorString_ via
 * zzzSetErrorCode, and enumeration results go out through the Events callbacks.
 */
#include "platform/registry/vlmRegistry.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "base/Guard.h"
#include "base/HexDigit.h"
#include "base/TextCompare.h"
#include "base/Trim.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "codec/CodePage.h"
#include "platform/registry/RegistryData.h"

namespace velmora {
namespace {

// Component name handed to Guard in ValueLong.
constexpr const char* kComponent = "vlmRegistry";
// In Values, a name of this many UTF-16 units or more ends the listing; in EnumerateKeys, longer
// key names are cut to this length.
constexpr size_t kMaxNameLength = 255;
// In Values, data larger than this, counted by AnsiSize, ends the listing.
constexpr size_t kMaxValuesData = 10240;
// Result of a write whose type is not 1, 3 or 4. SystemMessage renders it as "System error code:
// -1".
constexpr int32_t kUnsupportedType = -1;

bool StartsWithHexMarker(std::string_view text) {
  return text.size() >= 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H');
}

// The value of "&H" and hexadecimal digits as the platform's literal: up to four digits make
// a 16-bit number, more a 32-bit one, both signed.
std::optional<double> HexLiteral(std::string_view digits) {
  // Empty text or more than eight digits is not a literal, and any non-hex character rejects the
  // whole text.
  if (digits.empty() || digits.size() > 8) return {};
  uint32_t value = 0;
  for (const char c : digits) {
    if (!IsHexDigit(c)) return {};
    value = value << 4 | static_cast<uint32_t>(HexDigitValue(c));
  }
  // The sign follows the width: "&HFFFF" gives -1, "&H0FFFF" (five digits) gives 65535, and
  // "&HFFFFFFFF" gives -1.
  if (digits.size() <= 4) return static_cast<int16_t>(value);
  return static_cast<int32_t>(value);
}

// A number as the platform's numeric test accepts it: an optionally signed decimal number
// with an optional point and exponent, or "&H" and hexadecimal digits; blanks around.
std::optional<double> Numeric(std::string_view text) {
  text = Trim(text);
  // Hex text goes straight to HexLiteral, so a sign or a point after "&H" is rejected.
  if (StartsWithHexMarker(text)) return HexLiteral(text.substr(2));
  std::string_view number = text;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) number.remove_prefix(1);
  // The sign is stripped before from_chars, which does not accept a leading '+'; a second sign, as
  // in "+-5", is rejected.
  if (number.empty() || number[0] == '+' || number[0] == '-') return {};
  // Requiring a digit or point first keeps from_chars from accepting words such as "inf" or "nan".
  if (!(std::isdigit(static_cast<unsigned char>(number[0])) || number[0] == '.')) return {};
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Trailing characters make the text non-numeric: "12abc" fails here and is left to
  // SalvagePrefix, while "1e5" passes.
  if (error != std::errc() || end != number.data() + number.size()) return {};
  // text still holds the sign, so "-2.5" gives -2.5.
  return text[0] == '-' ? -value : value;
}

// The longest start of a text that is blank-free and not numeric as a whole that still
// reads as a number: "&h" and hexadecimal digits, or a signed decimal number (with one point
// when `point` allows it).
std::string SalvagePrefix(std::string text, bool point) {
  // Blanks anywhere are dropped first, so "1 2x" salvages as "12".
  std::erase(text, ' ');
  // The marker is kept even when no digits follow; "&H" alone then fails Numeric because
  // HexLiteral rejects empty digits.
  if (StartsWithHexMarker(text)) {
    size_t end = 2;
    while (end < text.size() && IsHexDigit(text[end])) ++end;
    return text.substr(0, end);
  }
  text = FoldCase(text);
  // Keeps one leading sign, then digits and, when point is set, the first '.': "-3.7kg" gives
  // "-3.7" with point and "-3" without.
  size_t end = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  bool pointSeen = false;
  for (; end < text.size(); ++end) {
    if (std::isdigit(static_cast<unsigned char>(text[end]))) continue;
    if (point && text[end] == '.' && !pointSeen) {
      pointSeen = true;
      continue;
    }
    break;
  }
  return text.substr(0, end);
}

bool IsString(uint32_t type) {
  // Types 1, 2 and 7 (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-16LE text.
  return type == 1 || type == 2 || type == 7;
}

// The value text of stored data: strings without their terminating null, binary data whole,
// any other data without its last byte.
std::string DataText(uint32_t type, const Bytes& data) {
  if (data.empty()) return {};
  if (IsString(type)) {
    const size_t units = data.size() / 2;
    // The last UTF-16 unit is dropped as the terminator: the 6 bytes "a\0b\0\0\0" give "ab", and a
    // single byte gives "".
    return units == 0 ? std::string() : CodePage::Utf16LeToUtf8(data.substr(0, 2 * (units - 1)));
  }
  // Type 3 (REG_BINARY) keeps every byte; any other type loses its last byte, so a 4-byte DWORD
  // yields 3 bytes of text.
  if (type == 3) return CodePage::AnsiToUtf8(data);
  return CodePage::AnsiToUtf8(data.substr(0, data.size() - 1));
}

// A string value's text without its terminating null; a string stored without one keeps its
// last character.
std::string StringText(const Bytes& data) {
  // An odd trailing byte is ignored, and only a final zero unit is removed, whereas DataText drops
  // the last unit whatever it holds.
  std::string_view units(data.data(), data.size() & ~size_t{1});
  if (units.ends_with(std::string_view("\0\0", 2))) units.remove_suffix(2);
  return CodePage::Utf16LeToUtf8(units);
}

// The size of the data as the ANSI calls hand it out: one byte per character of a string.
size_t AnsiSize(uint32_t type, const Bytes& data) {
  // String bytes are halved to count characters: 20 bytes of UTF-16 count as 10.
  return IsString(type) ? data.size() / 2 : data.size();
}

// "&H" and up to six digits (or eight without the marker) as a 32-bit number.
uint32_t DwordFromText(const std::string& text) {
  // The eight-unit cut is applied before "&H" is prefixed. "1234ABCD" keeps eight digits, while
  // "&H1234ABCD" becomes "&H1234AB" and keeps six.
  const std::u16string units = CodePage::Utf8ToUtf16(Trim(text));
  std::string literal = CodePage::Utf16ToUtf8(std::u16string_view(units).substr(0, 8));
  if (!StartsWithHexMarker(literal)) literal = "&H" + literal;
  uint32_t value = 0;
  // Parsing stops at the first non-hex character: "12G4" gives 0x12, and non-hex text gives 0.
  for (size_t i = 2; i < literal.size() && IsHexDigit(literal[i]); ++i) {
    value = value << 4 | static_cast<uint32_t>(HexDigitValue(literal[i]));
  }
  return value;
}

Bytes StoredData(int32_t type, const std::string& text) {
  // Type 1 stores REG_SZ data, type 3 the text's ANSI bytes, and anything else a DWORD parsed from
  // hex text; the writing Value calls this only for types 1, 3 and 4.
  if (type == 1) return RegistryData::String(text);
  if (type == 3) return CodePage::Utf8ToAnsi(text);
  return RegistryData::Dword(DwordFromText(text));
}

// Texts for the Win32 error codes listed here; SystemMessage builds a generic text for any other
// code.
const std::map<int32_t, std::string>& SystemMessages() {
  static const std::map<int32_t, std::string> messages = {
      {2, "The system cannot find the file specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {259, "No more data is available.\r\n"},
      {1009, "The configuration registry database is corrupt.\r\n"},
      {1010, "The configuration registry key is invalid.\r\n"},
      {1016,
       "An I/O operation initiated by the registry failed unrecoverably. The registry could not "
       "read in, or write out, or flush, one of the files that contain the system's image of "
       "the registry.\r\n"},
  };
  return messages;
}

}  // namespace

vlmRegistry::vlmRegistry(Registry& registry, std::string decimalSeparator)
    : registry_(registry), decimalSeparator_(std::move(decimalSeparator)) {}

void vlmRegistry::zzzReplaceStandardValues(std::string& KeyPath, int32_t& WriteBack,
                                           int32_t& MainKey) const {
  // -1 means "not given" for MainKey and WriteBack alike, and is replaced by the instance's
  // setting.
  if (MainKey == -1) MainKey = regBaseMain_;
  // "[_Std]" is exactly the base path; a ".\" path is joined to it with one backslash, so base
  // "Software\\A" and ".\\B" give "Software\\A\\B".
  if (KeyPath == "[_Std]") {
    KeyPath = regBasePath_;
  } else if (KeyPath.starts_with(".\\")) {
    KeyPath = regBasePath_ + (regBasePath_.ends_with("\\") ? "" : "\\") + KeyPath.substr(2);
  }
  // One trailing backslash is dropped, so "Software\\A\\" and "Software\\A" name the same key.
  if (KeyPath.ends_with("\\")) KeyPath.pop_back();
  if (WriteBack == -1) WriteBack = writeBackBehaviour_;
}

bool vlmRegistry::zzzMainKeyValid(int32_t MainKey) {
  return MainKey >= hkey::ClassesRoot && MainKey <= hkey::DynData;
}

std::string vlmRegistry::WriteText(const std::string& ValueName, Args args,
                                   const std::string& NewValue) {
  // Forces a plain string write through a local type, and clears the last error first so no text
  // from an earlier call comes back.
  int32_t type = regType::Sz;
  args.ValueType = &type;
  LastErrorClear();
  Value(ValueName, "", args, NewValue);
  return lastErrorString_;
}

void vlmRegistry::zzzSetErrorCode(int32_t code) {
  lastErrorCode_ = code;
  // Code 0 clears the text; LastErrorClear relies on this.
  if (code == 0) {
    lastErrorString_.clear();
    return;
  }
  lastErrorString_ = SystemMessage(code);
}

std::string vlmRegistry::SystemMessage(int32_t code) {
  const auto& messages = SystemMessages();
  if (const auto found = messages.find(code); found != messages.end()) return found->second;
  // Non-negative codes get an extra blank: 1234 gives "System error code:  1234", and -1 gives
  // "System error code: -1".
  return "System error code: " + std::string(code >= 0 ? " " : "") + std::to_string(code);
}

std::string vlmRegistry::Value(const std::string& ValueName, const std::string& Default,
                               const Args& args) {
  std::string path = args.KeyPath;
  int32_t writeBack = args.WriteBack;
  int32_t main = args.MainKey;
  zzzReplaceStandardValues(path, writeBack, main);
  // An invalid main key returns "" without setting an error or writing back.
  if (!zzzMainKeyValid(main)) return {};

  std::string result;
  bool readable = false;
  // The key is opened first; if that fails, the query is skipped and the open's code is reported.
  int32_t code = registry_.OpenKey(main, path);
  if (code == 0) {
    uint32_t type = 0;
    Bytes data;
    code = registry_.QueryValue(main, path, ValueName, type, data);
    if (code == 0) {
      readable = true;
      result = DataText(type, data);
      if (args.ValueType) *args.ValueType = static_cast<int32_t>(type);
      if (args.Success) *args.Success = true;
    }
  }
  // Only failures touch the last error, so a successful read leaves an earlier error in place.
  if (code != 0) zzzSetErrorCode(code);
  // Empty data counts like a missing value: Default is returned and write-back may follow.
  if (!result.empty()) return result;

  // Write-back follows only a readable but empty value or a not-found code, never other errors
  // such as access denied. kWriteDefault stores Default (else ""), and kWriteToCurrentUser sends
  // the write to HKEY_CURRENT_USER; writeBack 3 on a missing value stores Default under the same
  // main key.
  if ((readable || code == winerror::FileNotFound) && (writeBack & kWriteBack)) {
    int32_t textType = 1;
    Args write{path, writeBack, (writeBack & kWriteToCurrentUser) ? hkey::CurrentUser : main,
               nullptr, &textType};
    Value(ValueName, Default, write, (writeBack & kWriteDefault) ? Default : "");
  }
  return Default;
}

void vlmRegistry::Value(const std::string& ValueName, const std::string& /*Default*/,
                        const Args& args, const std::string& NewValue) {
  std::string path = args.KeyPath;
  int32_t writeBack = args.WriteBack;
  int32_t main = args.MainKey;
  zzzReplaceStandardValues(path, writeBack, main);
  if (!zzzMainKeyValid(main)) return;
  // The key is created when missing, so writing to a new path needs no separate step.
  if (const int32_t code = registry_.CreateKey(main, path)) {
    zzzSetErrorCode(code);
    return;
  }
  // Without a type pointer the value is written as type 1; other types than 1, 3 and 4 report
  // kUnsupportedType without touching the registry.
  const int32_t type = args.ValueType ? *args.ValueType : 1;
  int32_t code = kUnsupportedType;
  if (type == 1 || type == 3 || type == 4) {
    code = registry_.SetValue(main, path, ValueName, static_cast<uint32_t>(type),
                              StoredData(type, NewValue));
  }
  if (code != 0) zzzSetErrorCode(code);
  // Success is set either way here, whereas a read only ever sets it true.
  if (args.Success) *args.Success = code == 0;
}

bool vlmRegistry::ValueBoolean(const std::string& ValueName, bool Default, const Args& args) {
  // Default reaches the text as "True"/"False", so a missing value gives Default. Any number other
  // than zero is true: "0" and "&H0" are false, "2.5" is true.
  const std::string text = FoldCase(Value(ValueName, Default ? "True" : "False", args));
  if (const auto number = Numeric(text)) return *number != 0;
  // The text is compared after folding; any word not listed, including "" and "false", is false.
  static const char* const kTrue[] = {"y",  "true", "j", "yes",       "ja", "oui",
                                      "si", "wahr", "+", "verdadero", "ok"};
  for (const char* word : kTrue) {
    if (text == word) return true;
  }
  return false;
}

void vlmRegistry::WriteText(const std::string& ValueName, const std::string& Default,
                            const Args& args, const std::string& text) {
  int32_t textType = 1;
  Args write = args;
  write.ValueType = &textType;
  Value(ValueName, Default, write, text);
}

void vlmRegistry::ValueBoolean(const std::string& ValueName, bool Default, const Args& args,
                               bool NewValue) {
  WriteText(ValueName, Default ? "True" : "False", args, NewValue ? "TRUE" : "FALSE");
}

double vlmRegistry::ReadNumber(const std::string& ValueName, const std::string& Default,
                               const Args& args, bool decimalPointInSalvage, double fallback) {
  std::string text = Value(ValueName, Default, args);
  // Commas read as decimal points, so "1,5" gives 1.5 whichever separator wrote it.
  std::replace(text.begin(), text.end(), ',', '.');
  if (const auto number = Numeric(text)) return *number;
  // When the whole text is not numeric, its numeric start is tried: "12 px" salvages "12", while
  // "px" salvages "", which fails and gives fallback.
  const auto salvaged = Numeric(SalvagePrefix(text, decimalPointInSalvage));
  return salvaged ? *salvaged : fallback;
}

int32_t vlmRegistry::ValueLong(const std::string& ValueName, int32_t Default, const Args& args) {
  Guard guard{kComponent, "ValueLong", this};
  int32_t result = 0;
  guard.Do([&] {
    // Salvage takes no point here, so "3.7kg" gives 3; a plain "3.7" is numeric and is rounded
    // below.
    const double number = ReadNumber(ValueName, std::to_string(Default), args, false, Default);
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(number);  // ties to even
    // Values outside the int32 range, such as "3e9", raise VbError 6 inside guard.Do; result is
    // assigned only after this check.
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max())) {
      throw VbError(6, "Overflow", "VelmoraST");
    }
    result = static_cast<int32_t>(rounded);
  });
  return result;
}

void vlmRegistry::ValueLong(const std::string& ValueName, int32_t Default, const Args& args,
                            int32_t NewValue) {
  // Stored as decimal text, not as a DWORD.
  WriteText(ValueName, std::to_string(Default), args, std::to_string(NewValue));
}

double vlmRegistry::ValueDouble(const std::string& ValueName, double Default, const Args& args) {
  // A point is allowed in salvage, so "2.5 m" gives 2.5; the default text here uses Variant's own
  // formatting, not decimalSeparator_.
  return ReadNumber(ValueName, Variant(Default).ToText(), args, true, Default);
}

void vlmRegistry::ValueDouble(const std::string& ValueName, double Default, const Args& args,
                              double NewValue) {
  // Both texts use the instance's decimal separator; reading turns a comma back into a point.
  WriteText(ValueName, Variant(Default).ToText(decimalSeparator_), args,
            Variant(NewValue).ToText(decimalSeparator_));
}

std::string vlmRegistry::ValuePrivate(const std::string& ValueName, const std::string& Default,
                                      const Args& args) {
  // The per-user read keeps the caller's write-back. The machine-wide read, with write-back off,
  // runs only when the per-user read returned "". So with a non-empty Default, a missing per-user
  // value gives Default without consulting HKEY_LOCAL_MACHINE.
  Args user = args;
  user.MainKey = hkey::CurrentUser;
  std::string result = Value(ValueName, Default, user);
  if (!result.empty()) return result;
  Args machine = args;
  machine.MainKey = hkey::LocalMachine;
  machine.WriteBack = 0;
  return Value(ValueName, Default, machine);
}

std::vector<std::string> vlmRegistry::Values(std::string& KeyPath, const std::string& /*Pattern*/,
                                             int32_t& MainKey, bool* Success) {
  int32_t writeBack = 0;
  // writeBack only feeds the expansion; KeyPath and MainKey are expanded in place for the caller.
  zzzReplaceStandardValues(KeyPath, writeBack, MainKey);
  std::vector<std::string> names;
  if (!zzzMainKeyValid(MainKey) || registry_.OpenKey(MainKey, KeyPath) != 0) return names;
  // Success is set once the key opens, even when it holds no values.
  if (Success) *Success = true;
  std::string name;
  uint32_t type = 0;
  Bytes data;
  for (uint32_t index = 0; registry_.EnumValue(MainKey, KeyPath, index, name, type, data) == 0;
       ++index) {
    // An over-long name or over-size data ends the whole listing, not just that entry, and values
    // with empty data are left out.
    if (CodePage::Utf8ToUtf16(name).size() >= kMaxNameLength ||
        AnsiSize(type, data) > kMaxValuesData) {
      break;
    }
    if (!data.empty()) names.push_back(name);
  }
  return names;
}

bool vlmRegistry::EnumerateKeys(std::string& KeyPath, int32_t& MainKey, const std::string& UserKey,
                                int32_t ID) {
  int32_t writeBack = 0;
  zzzReplaceStandardValues(KeyPath, writeBack, MainKey);
  // An invalid main key is reported as winerror::InvalidParameter through the last error.
  const int32_t opened =
      zzzMainKeyValid(MainKey) ? registry_.OpenKey(MainKey, KeyPath) : winerror::InvalidParameter;
  if (opened != 0) {
    zzzSetErrorCode(opened);
    return false;
  }
  // Start and end events are raised only after the key opened, and each callback is optional.
  if (Events.EnumerationKeyStart) Events.EnumerationKeyStart();
  bool failed = false;
  bool stop = false;
  // A callback sets stop to end the loop after its key; the index moves past failed entries so
  // later ones are still tried.
  for (uint32_t index = 0; !stop; ++index) {
    std::string name;
    const int32_t code = registry_.EnumKey(MainKey, KeyPath, index, name);
    if (code == winerror::NoMoreItems) break;
    if (code != 0) {
      zzzSetErrorCode(code);
      failed = true;
      // A key that is gone has nothing more to give; asking on would never end.
      if (code == winerror::FileNotFound) break;
      continue;
    }
    const std::u16string units = CodePage::Utf8ToUtf16(name);
    // Names are cut to kMaxNameLength UTF-16 units before reaching the callback.
    if (units.size() > kMaxNameLength) {
      name = CodePage::Utf16ToUtf8(std::u16string_view(units).substr(0, kMaxNameLength));
    }
    if (Events.EnumerationKey) Events.EnumerationKey(MainKey, KeyPath, name, UserKey, stop, ID);
  }
  if (Events.EnumerationKeyEnd) Events.EnumerationKeyEnd(failed);
  // False if any entry failed, even when later entries were delivered.
  return !failed;
}

bool vlmRegistry::EnumerateValues(std::string& KeyPath, int32_t& MainKey,
                                  const std::string& UserKey) {
  int32_t writeBack = 0;
  zzzReplaceStandardValues(KeyPath, writeBack, MainKey);
  if (!zzzMainKeyValid(MainKey) || registry_.OpenKey(MainKey, KeyPath) != 0) return false;
  bool stop = false;
  std::string name;
  uint32_t type = 0;
  Bytes data;
  for (uint32_t index = 0;
       !stop && registry_.EnumValue(MainKey, KeyPath, index, name, type, data) == 0; ++index) {
    // Empty data is skipped; strings drop a final null unit, and other data drops one trailing
    // zero byte before ANSI conversion.
    if (data.empty()) continue;
    const std::string text =
        IsString(type)
            ? StringText(data)
            : CodePage::AnsiToUtf8(data.back() == '\0' ? data.substr(0, data.size() - 1) : data);
    if (Events.EnumerationValue)
      Events.EnumerationValue(MainKey, KeyPath, name, text, UserKey, stop);
  }
  return false;
}

bool vlmRegistry::KeyDelete(std::string& KeyPath, int32_t& MainKey, bool /*Recursive*/) {
  int32_t writeBack = 0;
  zzzReplaceStandardValues(KeyPath, writeBack, MainKey);
  // An existing key goes with its whole tree. Otherwise zzzDelKeyHelper creates the parent and the
  // result is DeleteKey's code for the key.
  if (zzzMainKeyValid(MainKey) && registry_.OpenKey(MainKey, KeyPath) == 0) {
    return registry_.DeleteTree(MainKey, KeyPath) == 0;
  }
  return zzzDelKeyHelper(MainKey, KeyPath) == 0;
}

int32_t vlmRegistry::zzzDelKeyHelper(int32_t MainKey, const std::string& KeyPath) {
  if (!zzzMainKeyValid(MainKey)) return winerror::InvalidParameter;
  // The parent is everything before the last backslash, "" for a top-level key: "A\\B\\C" has
  // parent "A\\B".
  const size_t split = KeyPath.rfind('\\');
  const std::string parent = split == std::string::npos ? "" : KeyPath.substr(0, split);
  if (const int32_t code = registry_.CreateKey(MainKey, parent)) return code;
  return registry_.DeleteKey(MainKey, KeyPath);
}

int32_t MainKeyFromName(const std::string& word) {
  static const std::map<std::string, int32_t> kWords = {
      {"std", -1},
      {"_std", -1},
      {"[_std]", -1},
      {"[std]", -1},
      {"hkcr", hkey::ClassesRoot},
      {"hkey_classes_root", hkey::ClassesRoot},
      {"hkcu", hkey::CurrentUser},
      {"hkey_current_user", hkey::CurrentUser},
      {"hklm", hkey::LocalMachine},
      {"hkey_local_machine", hkey::LocalMachine},
      {"hku", hkey::Users},
      {"hkey_users", hkey::Users},
      {"hkpd", hkey::PerformanceData},
      {"hkey_performance_data", hkey::PerformanceData},
      {"hkcc", hkey::CurrentConfig},
      {"hkey_current_config", hkey::CurrentConfig},
      {"hkdd", hkey::DynData},
      {"hkey_dyn_data", hkey::DynData},
  };
  // The word is folded before lookup; unknown words and the std forms both give -1, which
  // zzzReplaceStandardValues turns into the base main key.
  const auto found = kWords.find(FoldCase(word));
  return found == kWords.end() ? -1 : found->second;
}

}  // namespace velmora
