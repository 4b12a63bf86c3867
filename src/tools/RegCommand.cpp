/*
 * Carries out reg.exe's query, add, delete and export over the machine's registry, with that
 * tool's messages and exit codes. Run parses the switches into an Options record and splits the
 * key into root and path, then hands off to one operation. Each operation opens or creates the key
 * first and reports failures through Refused. Query and export walk subkeys depth first through
 * QueryKey and ExportKey. Add, delete and export ask on `in` before changing or overwriting
 * anything unless /f or /y was given. Export writes its .reg text as UTF-16LE behind a byte order
 * mark.
 */
#include "tools/RegCommand.h"

#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>

#include "base/TextCompare.h"
#include "codec/CodePage.h"
#include "platform/registry/HiveKey.h"
#include "platform/registry/RegistryData.h"
#include "platform/registry/vlmRegistry.h"

namespace velmora {

// Filled by Run: operation and key come from the first two arguments, root, rootName and path from
// SplitKey, and the rest from the switches.
struct RegCommand::Options {
  std::string operation;
  std::string key;
  int32_t root = 0;
  std::string rootName;
  std::string path;
  std::optional<std::string> value;  // /v NAME, or "" for /ve
  bool allValues = false;
  std::string type = "REG_SZ";
  std::string data;
  // The default separator is the two characters backslash and zero as typed on a command line, not
  // a NUL byte.
  std::string separator = "\\0";
  bool force = false;
  bool recursive = false;
  std::string file;
};

namespace {

constexpr const char* kSuccess = "The operation completed successfully.";
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.";

// The answer to a failed call, as reg prints it.
int Refused(int32_t code, const std::string& reason, std::ostream& err) {
  // A missing key or value gets reg's fixed message with no reason. Other codes get the system
  // message with its trailing CR and LF removed, then the denial reason on its own line when there
  // is one.
  if (code == winerror::FileNotFound) {
    err << kNotFound << "\n";
    return 1;
  }
  std::string message = vlmRegistry::SystemMessage(code);
  while (message.ends_with('\n') || message.ends_with('\r')) message.pop_back();
  err << "ERROR: " << message << "\n";
  if (!reason.empty()) err << reason << "\n";
  return 1;
}

struct RootName {
  const char* shortName;
  const char* longName;
  int32_t root;
};

// Short and long names are both accepted; rootName is always the long one, so output shows e.g.
// HKEY_LOCAL_MACHINE.
constexpr RootName kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", hkey::LocalMachine},
    {"HKCU", "HKEY_CURRENT_USER", hkey::CurrentUser},
    {"HKCR", "HKEY_CLASSES_ROOT", hkey::ClassesRoot},
    {"HKU", "HKEY_USERS", hkey::Users},
    {"HKCC", "HKEY_CURRENT_CONFIG", hkey::CurrentConfig},
};

struct TypeName {
  const char* name;
  uint32_t type;
};

// The numbers are the Windows registry type codes. 9 and 10 are absent, so TypeText prints them as
// hex and /t rejects their names.
constexpr TypeName kTypes[] = {
    {"REG_NONE", 0},   {"REG_SZ", 1},       {"REG_EXPAND_SZ", 2},
    {"REG_BINARY", 3}, {"REG_DWORD", 4},    {"REG_DWORD_BIG_ENDIAN", 5},
    {"REG_LINK", 6},   {"REG_MULTI_SZ", 7}, {"REG_RESOURCE_LIST", 8},
    {"REG_QWORD", 11},
};

// Every switch, root, type and value-name comparison goes through this one function.
bool Same(std::string_view a, std::string_view b) {
  return CompareText(a, b, 1) == 0;
}

// An unlisted type prints in hex, e.g. 9 gives "0x9".
std::string TypeText(uint32_t type) {
  for (const auto& known : kTypes) {
    if (known.type == type) return known.name;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", type);
  return buffer;
}

std::optional<uint32_t> TypeNumber(const std::string& name) {
  for (const auto& known : kTypes) {
    if (Same(known.name, name)) return known.type;
  }
  return {};
}

// "query" gives: Type "REG QUERY /?" for usage.
std::string Usage(const std::string& operation) {
  std::string upper = operation;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "Type \"REG " + upper + " /?\" for usage.";
}

// "hkcu\Software\X\" gives root CurrentUser, rootName HKEY_CURRENT_USER and path "Software\X",
// with trailing backslashes stripped. "HKLM" alone gives an empty path. An unknown head returns
// false and leaves the outputs unchanged.
bool SplitKey(const std::string& key, int32_t& root, std::string& rootName, std::string& path) {
  const size_t slash = key.find('\\');
  const std::string head = key.substr(0, slash);
  for (const auto& candidate : kRoots) {
    if (Same(head, candidate.shortName) || Same(head, candidate.longName)) {
      root = candidate.root;
      rootName = candidate.longName;
      path = slash == std::string::npos ? "" : key.substr(slash + 1);
      while (path.ends_with("\\")) path.pop_back();
      return true;
    }
  }
  return false;
}

// Data as the query lists it.
std::string QueryData(uint32_t type, const Bytes& data) {
  char buffer[32];
  switch (type) {
    case 1:
    case 2:
      return RegistryData::Text(data);
    // The items are joined with the literal two characters "\0", so items "a" and "b" list as
    // "a\0b".
    case 7: {
      const auto items = RegistryData::Items(data);
      std::string text;
      for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += "\\0";
        text += items[i];
      }
      return text;
    }
    // Numbers print in hex without padding: 255 gives "0xff".
    case 4:
      std::snprintf(buffer, sizeof buffer, "0x%x",
                    static_cast<uint32_t>(RegistryData::NumberOf(data, 4)));
      return buffer;
    case 11:
      std::snprintf(buffer, sizeof buffer, "0x%llx",
                    static_cast<unsigned long long>(RegistryData::NumberOf(data, 8)));
      return buffer;
    default: {
      // Any other type lists its bytes as uppercase hex pairs with no separators, e.g. "0AFF".
      std::string hex;
      for (const char byte : data) {
        std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(byte));
        hex += buffer;
      }
      return hex;
    }
  }
}

// Reads decimal, or hex after "0x" with at least one digit. The whole text must be used, the value
// may not exceed `maximum`, and a leading minus is refused because stoull would otherwise wrap it
// into a large value. "0x1F" gives 31; "12a" and, for DWORD, "4294967296" give nothing. A throw
// from stoull also gives nothing.
std::optional<uint64_t> Number(const std::string& text, uint64_t maximum) {
  if (text.empty()) return {};
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  size_t used = 0;
  try {
    const unsigned long long value = std::stoull(text, &used, hex ? 16 : 10);
    if (used != text.size() || value > maximum || text[0] == '-') return {};
    return value;
  } catch (const std::exception&) {
    return {};
  }
}

// The bytes that "reg add" stores for /t and /d; nothing when /d does not fit the type.
std::optional<Bytes> DataFor(uint32_t type, const std::string& data, const std::string& separator) {
  switch (type) {
    case 1:
    case 2:
      return RegistryData::String(data);
    case 7: {
      // An empty separator is refused because find would match at the same place every time and
      // start would never advance.
      if (separator.empty()) return {};
      std::vector<std::string> items;
      size_t start = 0;
      // "a\0b" with the default separator gives "a" and "b". Empty data gives no items. A trailing
      // separator adds an empty item: "a\0" gives "a" and "".
      while (start <= data.size() && !data.empty()) {
        size_t stop = data.find(separator, start);
        if (stop == std::string::npos) stop = data.size();
        items.push_back(data.substr(start, stop - start));
        start = stop + separator.size();
      }
      return RegistryData::MultiString(items);
    }
    case 4:
    case 11: {
      // An empty /d stores 0. DWORD is capped at 0xFFFFFFFF, while QWORD takes any 64-bit value.
      const auto value = Number(data.empty() ? "0" : data, type == 4 ? 0xFFFFFFFFull : ~0ull);
      if (!value) return {};
      return RegistryData::Number(*value, type == 4 ? 4 : 8);
    }
    default: {
      // Any other type reads /d as hex pairs: "0aFF" gives bytes 0x0A and 0xFF. An odd length or a
      // non-hex pair refuses the whole value.
      if (data.size() % 2 != 0) return {};
      Bytes bytes;
      for (size_t i = 0; i < data.size(); i += 2) {
        const auto byte = Number("0x" + data.substr(i, 2), 0xFF);
        if (!byte) return {};
        bytes += static_cast<char>(*byte);
      }
      return bytes;
    }
  }
}

// Only an answer starting with y or Y confirms; an empty line or the end of input counts as no.
bool Confirm(std::istream& in, std::ostream& out, const std::string& question) {
  out << question << " (Yes/No)? " << std::flush;
  std::string answer;
  std::getline(in, answer);
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Backslashes and quotes get a backslash in front, as in quoted .reg strings.
void AppendEscaped(const std::string& text, std::string& out) {
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

void AppendExportValue(const std::string& name, uint32_t type, const Bytes& data,
                       std::string& out) {
  std::string line;
  if (name.empty()) {
    line = "@=";
  } else {
    line = "\"";
    AppendEscaped(name, line);
    line += "\"=";
  }
  // REG_SZ is written as a quoted string only when its data ends with a UTF-16 NUL: an even length
  // whose last two bytes are zero. Otherwise it falls through to hex(1).
  const bool terminated = data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 &&
                          data[data.size() - 2] == 0;
  if (type == 1 && terminated) {
    line += '"';
    AppendEscaped(RegistryData::Text(data), line);
    out += line + "\"\r\n";
    return;
  }
  char buffer[32];
  // Only a 4-byte DWORD gets the dword: form; any other length is written as hex(4).
  if (type == 4 && data.size() == 4) {
    std::snprintf(buffer, sizeof buffer, "dword:%08x",
                  static_cast<uint32_t>(RegistryData::NumberOf(data, 4)));
    out += line + buffer + "\r\n";
    return;
  }
  // Binary gets "hex:"; other types get "hex(N):" with N in hex, so type 7 gives "hex(7):" and 11
  // gives "hex(b):".
  if (type == 3) {
    line += "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", type);
    line += buffer;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(data[i]));
    line += buffer;
    // The last byte gets no comma after it.
    if (i + 1 == data.size()) break;
    line += ',';
    // After a comma, once the line is longer than 76 characters, it ends with a backslash and
    // continues on the next line indented by two spaces.
    if (line.size() > 76) {
      out += line + "\\\r\n";
      line = "  ";
    }
  }
  out += line + "\r\n";
}

}  // namespace

int RegCommand::Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  Options options;
  // The operation and key must both be given; export also needs the file as its third argument,
  // before any switch.
  if (arguments.size() < 2) {
    err << "ERROR: Invalid syntax.\n" << Usage(arguments.empty() ? "" : arguments[0]) << "\n";
    return 1;
  }
  options.operation = arguments[0];
  options.key = arguments[1];
  size_t next = 2;
  if (Same(options.operation, "export")) {
    if (arguments.size() < 3) {
      err << "ERROR: Invalid syntax.\n" << Usage(options.operation) << "\n";
      return 1;
    }
    options.file = arguments[next++];
  }
  const bool isAdd = Same(options.operation, "add");
  for (; next < arguments.size(); ++next) {
    const std::string& word = arguments[next];
    const bool hasArgument = next + 1 < arguments.size();
    // A switch that takes a value claims the next argument only when one exists. A trailing "/v"
    // therefore falls to the last branch and is invalid syntax.
    if (Same(word, "/v") && hasArgument) {
      options.value = arguments[++next];
    } else if (Same(word, "/ve")) {
      options.value = "";
    } else if (Same(word, "/va")) {
      options.allValues = true;
    } else if (Same(word, "/t") && hasArgument) {
      options.type = arguments[++next];
    } else if (Same(word, "/d") && hasArgument) {
      options.data = arguments[++next];
    } else if (Same(word, "/s") && isAdd && hasArgument) {
      options.separator = arguments[++next];
    } else if (Same(word, "/s")) {
      options.recursive = true;
    } else if (Same(word, "/f") || Same(word, "/y")) {
      options.force = true;
    } else if (!Same(word, "/reg:64") && !Same(word, "/reg:32")) {
      err << "ERROR: Invalid syntax.\n" << Usage(options.operation) << "\n";
      return 1;
    }
  }
  // The key is checked after the switches, so a bad switch is reported before a bad key name.
  if (!SplitKey(options.key, options.root, options.rootName, options.path)) {
    err << "ERROR: Invalid key name.\n" << Usage(options.operation) << "\n";
    return 1;
  }
  if (Same(options.operation, "query")) return Query(options, out, err);
  if (isAdd) return Add(options, in, out, err);
  if (Same(options.operation, "delete")) return Delete(options, in, out, err);
  if (Same(options.operation, "export")) return Export(options, in, out, err);
  // An unknown operation gets here only after its switches and key have passed.
  err << "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n";
  return 1;
}

// Prints the key's full name, then its values (only the /v name when one is given), counting each
// printed value in `matches` across the whole recursion. Subkey names are collected first, so
// `name` can be reused. With /s each subkey is queried in turn. Without /s their full names are
// listed, unless /v was given.
void RegCommand::QueryKey(int32_t root, const std::string& rootName, const std::string& path,
                          const Options& options, std::ostream& out, size_t& matches) {
  const std::string full = path.empty() ? rootName : rootName + "\\" + path;
  out << "\n" << full << "\n";
  std::string name;
  uint32_t type = 0;
  Bytes data;
  // Enumeration runs from index 0 and stops at the first nonzero result.
  for (uint32_t index = 0; registry_.EnumValue(root, path, index, name, type, data) == 0; ++index) {
    if (options.value && !Same(*options.value, name)) continue;
    ++matches;
    out << "    " << (name.empty() ? "(Default)" : name) << "    " << TypeText(type) << "    "
        << QueryData(type, data) << "\n";
  }
  std::vector<std::string> subkeys;
  for (uint32_t index = 0; registry_.EnumKey(root, path, index, name) == 0; ++index) {
    subkeys.push_back(name);
  }
  if (options.recursive) {
    for (const auto& subkey : subkeys) {
      QueryKey(root, rootName, path.empty() ? subkey : path + "\\" + subkey, options, out, matches);
    }
    return;
  }
  if (options.value) return;
  if (!subkeys.empty()) out << "\n";
  for (const auto& subkey : subkeys) out << full << "\\" << subkey << "\n";
}

int RegCommand::Query(const Options& options, std::ostream& out, std::ostream& err) {
  if (const int32_t code = registry_.OpenKey(options.root, options.path)) {
    return Refused(code, registry_.LastDenialReason(), err);
  }
  // A single /v without /s is looked up first, so a missing value ends in an error instead of
  // printing the bare key.
  if (options.value && !options.recursive) {
    uint32_t type = 0;
    Bytes data;
    if (const int32_t code =
            registry_.QueryValue(options.root, options.path, *options.value, type, data)) {
      return Refused(code, registry_.LastDenialReason(), err);
    }
  }
  size_t matches = 0;
  QueryKey(options.root, options.rootName, options.path, options, out, matches);
  // The match count is printed only for a recursive value search, as reg does.
  if (options.recursive && options.value) {
    out << "End of search: " << matches << " match(es) found.\n";
  }
  return 0;
}

int RegCommand::Add(const Options& options, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  // Type and data are checked before anything is written. An unknown /t or data that does not fit
  // the type is invalid syntax, and the registry stays untouched.
  const auto type = TypeNumber(options.type);
  const auto data = type ? DataFor(*type, options.data, options.separator) : std::nullopt;
  if (!data) {
    err << "ERROR: Invalid syntax.\n" << Usage(options.operation) << "\n";
    return 1;
  }
  // The key is created even without /v, so "add KEY" alone just makes the key.
  int32_t code = registry_.CreateKey(options.root, options.path);
  if (code == 0 && options.value) {
    uint32_t existingType = 0;
    Bytes existing;
    // The prompt appears only without /f and when the value already exists. Declining prints the
    // cancel line and still returns 0.
    if (!options.force &&
        registry_.QueryValue(options.root, options.path, *options.value, existingType, existing) ==
            0 &&
        !Confirm(in, out,
                 "Value " + (options.value->empty() ? "(Default)" : *options.value) +
                     " exists, overwrite")) {
      out << "The operation was canceled by the user.\n";
      return 0;
    }
    code = registry_.SetValue(options.root, options.path, *options.value, *type, *data);
  }
  if (code != 0) return Refused(code, registry_.LastDenialReason(), err);
  out << kSuccess << "\n";
  return 0;
}

int RegCommand::Delete(const Options& options, std::istream& in, std::ostream& out,
                       std::ostream& err) {
  if (const int32_t code = registry_.OpenKey(options.root, options.path)) {
    return Refused(code, registry_.LastDenialReason(), err);
  }
  std::vector<std::string> names;
  // All value names are collected before anything is deleted, so deleting does not shift the
  // enumeration indexes.
  if (options.value) {
    names.push_back(*options.value);
  } else if (options.allValues) {
    std::string name;
    uint32_t type = 0;
    Bytes data;
    for (uint32_t i = 0; registry_.EnumValue(options.root, options.path, i, name, type, data) == 0;
         ++i) {
      names.push_back(name);
    }
  }
  // Neither /v nor /va means the whole key with everything below it.
  const bool wholeKey = !options.value && !options.allValues;
  const std::string question = wholeKey ? "Permanently delete the registry key " + options.key
                               : options.allValues
                                   ? "Delete all values under the registry key " + options.key
                                   : "Delete the registry value " + *options.value;
  if (!options.force && !Confirm(in, out, question)) {
    out << "The operation was canceled by the user.\n";
    return 0;
  }
  int32_t code = 0;
  if (wholeKey) {
    code = registry_.DeleteTree(options.root, options.path);
  } else {
    // Values are deleted in order, and the first failure stops the loop; values deleted before it
    // stay deleted.
    for (const auto& name : names) {
      code = registry_.DeleteValue(options.root, options.path, name);
      if (code != 0) break;
    }
  }
  if (code != 0) return Refused(code, registry_.LastDenialReason(), err);
  out << kSuccess << "\n";
  return 0;
}

// Appends the key's header and its values, then a blank line, then each subkey depth first.
// NoMoreItems is the normal end of an enumeration. Any other code is returned at once, and Export
// then discards the partly built text.
int32_t RegCommand::ExportKey(int32_t root, const std::string& rootName, const std::string& path,
                              std::string& text) {
  text += "[" + (path.empty() ? rootName : rootName + "\\" + path) + "]\r\n";
  std::string name;
  uint32_t type = 0;
  Bytes data;
  int32_t code = 0;
  for (uint32_t index = 0; (code = registry_.EnumValue(root, path, index, name, type, data)) == 0;
       ++index) {
    AppendExportValue(name, type, data, text);
  }
  if (code != winerror::NoMoreItems) return code;
  text += "\r\n";
  for (uint32_t index = 0; (code = registry_.EnumKey(root, path, index, name)) == 0; ++index) {
    if (const int32_t below =
            ExportKey(root, rootName, path.empty() ? name : path + "\\" + name, text)) {
      return below;
    }
  }
  return code == winerror::NoMoreItems ? 0 : code;
}

// An export that could not read all of its keys writes nothing: a part of a key is no backup.
int RegCommand::Export(const Options& options, std::istream& in, std::ostream& out,
                       std::ostream& err) {
  if (const int32_t code = registry_.OpenKey(options.root, options.path)) {
    return Refused(code, registry_.LastDenialReason(), err);
  }
  // The overwrite prompt appears only without /f or /y and when something already exists at the
  // file's path.
  if (!options.force && files_.KindOf(options.file) != HostFileSystem::Kind::Missing &&
      !Confirm(in, out, "File " + options.file + " already exists. Overwrite")) {
    out << "The operation was canceled by the user.\n";
    return 0;
  }
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  if (const int32_t code = ExportKey(options.root, options.rootName, options.path, text)) {
    return Refused(code, registry_.LastDenialReason(), err);
  }
  // A UTF-16LE byte order mark followed by the text converted from UTF-8 is the encoding regedit
  // uses for version 5.00 files.
  const int error = files_.WriteNamedData(options.file, "\xFF\xFE" + CodePage::Utf8ToUtf16Le(text));
  if (error != 0) {
    err << "ERROR: Unable to write to the file " << options.file << ".\n"
        << HostFileSystem::ErrorText(error) << "\n";
    return 1;
  }
  out << kSuccess << "\n";
  return 0;
}

}  // namespace velmora
