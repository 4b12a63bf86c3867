/*
 * Interprets one information command and holds the helpers the topics share. Information parses
 * the command line and passes its first parameter, case-folded, to Dispatch, which looks the word
 * up in the product table before the built-in words. A topic either writes report lines, and the
 * command then gives empty text, or yields one value, which is returned and, with iOutput, written
 * as a comment under the caption. The constructor fills the clock and version services a caller
 * left empty and then builds the database login.
 */
#include "info/clsInformation.h"

#include "base/Guard.h"
#include "base/ProgramVersion.h"
#include "base/SteadyClock.h"
#include "base/TextCompare.h"
#include "base/Trim.h"
#include "base/VbError.h"
#include "codec/CodePage.h"

namespace velmora {

clsInformation::clsInformation(const Services& services)
    : services_(services), reg_(std::make_unique<vlmRegistry>(services.app.MachineRegistry())) {
  if (!services_.now) services_.now = DateTime::Now;
  if (!services_.tick) services_.tick = SteadyMilliseconds;
  if (services_.programVersion.empty()) services_.programVersion = ProgramVersion();
  MakeCredentials();
}

clsInformation::~clsInformation() = default;

// ---- the interpreter ----

std::string clsInformation::Information(const std::string& iCommandLine, bool iOutput,
                                        bool iWrite) {
  std::string caption;
  return Information(iCommandLine, caption, iOutput, iWrite);
}

std::string clsInformation::Information(const std::string& iCommandLine, std::string& iCaption,
                                        bool iOutput, bool iWrite) {
  Guard guard(kComponent, "Information", this);
  std::string value;
  bool isValue = true;
  guard.Do([&] {
    commandLine_.INIT(iCommandLine);
    isValue = Dispatch(FoldCase(commandLine_.Parameter(0)), value, iWrite);
  });
  if (guard.Left()) return "";
  if (!isValue) return "";
  if (iOutput) {
    // iCaption is a reference, so the caller gets back the default caption that was used.
    if (iCaption.empty()) iCaption = defaultCaption_;
    Out().Comment(iCaption, value);
  }
  return value;
}

// True for a value topic (its value in `value`), false for a topic that wrote lines.
bool clsInformation::Dispatch(const std::string& word, std::string& value, bool iWrite) {
  const InformationTopics::Topic* product =
      services_.topics ? services_.topics->Find(word) : nullptr;
  // The product table is searched first, so a product topic hides a built-in word of the same
  // name.
  if (product) {
    (*product)(report_, iWrite);
  } else if (word == "head") {
    Head();
  } else if (word == "tracert") {
    TraceRoute();
  } else if (word == "sys") {
    SystemInformation();
  } else if (word == "nics") {
    NICs();
  } else if (word == "regenumvalues") {
    GetRegValueEnum(false);
  } else if (word == "regenumvaluesex") {
    GetRegValueEnum(true);
  } else if (word == "localshares") {
    GetLocalShares();
  } else if (word == "ieconfiguration") {
    TestIEConfig();
  } else if (word == "adofunction") {
    ADOFunction();
  } else if (word == "reg") {
    value = GetRegValue();
    return true;
  } else if (word == "filever") {
    value = FileVersion();
    return true;
  } else {
    return true;
  }
  return false;
}

// ---- shared helpers ----

std::string clsInformation::Combine(const std::string& pString1, const std::string& pString2) {
  Guard guard(kComponent, "Combine");
  const Bytes text = CodePage::Utf8ToAnsi(pString1);
  const Bytes key = CodePage::Utf8ToAnsi(pString2);
  Bytes combined;
  guard.Do([&] {
    if (key.size() < 2) throw VbError(vbErr::DivisionByZero, "Division by zero", "VelmoraST");
    for (size_t i = 1; i <= text.size(); ++i) {
      // Key indices run 1, 2, ..., size-2, 0 and repeat: a 4-byte key gives 1, 2, 0, 1, ..., so
      // its last byte is never used.
      const size_t at = i % (key.size() - 1);  // 1-based position at + 1
      combined += static_cast<char>(text[i - 1] ^ key[at]);
    }
  });
  return CodePage::AnsiToUtf8(combined);
}

// A part is a whole number in decimal digits, leading zeros and a "+" allowed, blanks around it;
// anything else is no number. The address comes back in its plain form ("0010" is "10").
std::optional<std::string> clsInformation::DottedAddress(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces are kept, so "1..2.3" has four parts and the empty one throws a type mismatch
  // instead of giving nothing.
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(text.substr(start));
  if (parts.size() != 4) return {};
  std::string plain;
  for (const std::string& part : parts) {
    std::string_view digits = Trim(part, " ");
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      throw VbError(vbErr::TypeMismatch, "Type mismatch", "VelmoraST");
    }
    // Leading zeros go but one digit stays: "000" becomes "0", "0010" becomes "10".
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    digits.remove_prefix(first);
    // The length test runs first, so stoi never sees more than three digits; "256" and "1000" both
    // give no address.
    if (digits.size() > 3 || std::stoi(std::string(digits)) > 255) return {};
    plain += (plain.empty() ? "" : ".") + std::string(digits);
  }
  return plain;
}

bool clsInformation::isValid(const std::string& text) {
  Guard guard(kComponent, "isValid", this);
  bool valid = false;
  guard.Do([&] { valid = DottedAddress(text).has_value(); });
  return valid;
}

std::string clsInformation::MoreInfo(const std::string& text) {
  const Bytes codes = CodePage::Utf8ToAnsi(text);
  std::string result = text + "|Len=" + std::to_string(codes.size()) + "|AsciiCodes:";
  // Each byte is written as an unsigned decimal and a blank, so "AB" ends in "|AsciiCodes:65 66 ".
  for (const char c : codes) result += std::to_string(static_cast<unsigned char>(c)) + " ";
  return result;
}

}  // namespace velmora
