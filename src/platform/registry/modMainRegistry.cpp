/*
 * Reads two Windows registry facts through vlmRegistry: the label of a browser security-zone
 * setting, and the in-process server file behind a COM program identifier. Local helpers turn
 * stored text into a number. For a DWORD, the bytes of the returned text are used; otherwise the
 * text is parsed as "&H" hexadecimal or as decimal. Each public function builds a fresh
 * vlmRegistry over the caller's Registry, so no base key, write-back setting or last error carries
 * over between calls.
 */
#include "platform/registry/modMainRegistry.h"

#include <cstdio>

#include "base/HexDigit.h"
#include "codec/CodePage.h"
#include "platform/registry/vlmRegistry.h"

namespace velmora::modMain {
namespace {

// Skips leading blanks, takes one optional sign, then reads digits up to the first non-digit: "
// -12x" gives -12, and blank or sign-only text gives 0.
int64_t Decimal(const std::string& text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
  }
  return negative ? -value : value;
}

// Stops at the first non-hex character, so "1Fz" gives 31 and "" gives 0.
int64_t Hexadecimal(const std::string& digits) {
  int64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

// A zone setting as a number: a REG_DWORD (its bytes as read), "&H" hexadecimal, or decimal.
int64_t SettingNumber(const std::string& text, int32_t type) {
  // The bytes of the text that Value returned are reassembled lowest byte first, so bytes 00 00 01
  // give 0x10000.
  if (type == 4) {
    const Bytes bytes = CodePage::Utf8ToAnsi(text);
    int64_t value = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      value |= static_cast<int64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    }
    return value;
  }
  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H')) {
    return Hexadecimal(text.substr(2));
  }
  return Decimal(text);
}

}  // namespace

std::string IESecSetting(Registry& registry, int32_t MainKey, int32_t Setting, int32_t Zone) {
  vlmRegistry reg(registry);
  char name[16];
  // The value name is the setting number in uppercase hexadecimal without a prefix; Setting 0x1A00
  // gives "1A00".
  std::snprintf(name, sizeof name, "%X", static_cast<uint32_t>(Setting));
  const std::string key =
      "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\Internet Settings\\Zones\\" +
      std::to_string(Zone);
  // Value reports the stored type through this pointer; 1, a plain string, stays if the read
  // fails.
  int32_t type = 1;
  std::string value = reg.Value(name, "", {.KeyPath = key, .MainKey = MainKey, .ValueType = &type});
  // An empty read under MainKey falls back to the machine-wide zone key, and type is reset so the
  // second read starts from the same default.
  if (value.empty()) {
    type = 1;
    value =
        reg.Value(name, "", {.KeyPath = key, .MainKey = hkey::LocalMachine, .ValueType = &type});
  }
  // A value missing in both places reads as "" with type 1, hence as 0 and the "allowed" label;
  // any number not listed below gets "[unknown] : ".
  switch (SettingNumber(value, type)) {
    case 0:
      return "allowed   : ";
    case 1:
      return "prompt    : ";
    case 3:
      return "prohibits : ";
    case 0x10000:
      return "High safety ";
    case 0x20000:
      return "Medium safety ";
    case 0x30000:
      return "Low safety ";
    case 0x800000:
      return "Custom safety ";
    default:
      return "[unknown] : ";
  }
}

std::string FileByProgID(Registry& registry, const std::string& ProgID) {
  vlmRegistry reg(registry);
  // Each step reads the unnamed default value of a key under HKEY_CLASSES_ROOT.
  const auto read = [&](const std::string& path) {
    return reg.Value("", "", {.KeyPath = path, .MainKey = hkey::ClassesRoot});
  };
  std::string identifier = ProgID;
  // A CurVer entry replaces the identifier for the CLSID lookup: "lib.cls" with CurVer "lib.cls.2"
  // reads "lib.cls.2\CLSID".
  if (const std::string current = read(identifier + "\\CurVer"); !current.empty()) {
    identifier = current;
  }
  const std::string classId = read(identifier + "\\CLSID");
  // Without a class id the lookup stops with "" instead of reading a "CLSID\\InprocServer32" path.
  if (classId.empty()) return {};
  return read("CLSID\\" + classId + "\\InprocServer32");
}

}  // namespace velmora::modMain
