/*
 * Parses connection strings in ODBC or OLE DB form into an ordered list of keyword and value
 * pairs, and writes values back so they read the same. Parse runs Read, built on PartReader, under
 * OLE DB rules first and keeps that result when it names a provider; otherwise it reads under ODBC
 * rules. The chosen form then decides which duplicate keyword Find returns and how Masked encloses
 * values. Accessors such as Database and User try their ODBC keyword before the OLE DB one.
 */
#include "db/ConnectionString.h"

#include <algorithm>
#include <cctype>

#include "db/SqlArgument.h"

namespace velmora {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kMask = "*****";

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameKeyword(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads one part "keyword=value" from `at`, up to and past its ";". False with the reason in
// `error` when it is malformed.
class PartReader {
 public:
  PartReader(std::string_view text, ConnectionString::Form form) : text_(text), form_(form) {}

  // Skips blanks and ";", so empty parts such as ";;" produce no pair and a text ending in ";"
  // ends cleanly.
  bool AtEnd() {
    while (at_ < text_.size() && (Blank(text_[at_]) || text_[at_] == ';')) ++at_;
    return at_ == text_.size();
  }

  // A ";" before the next "=" means the part has no "=": for "a;b=c" the error names position 1.
  // Only the first "=" splits, so the unquoted part "x=a=b" has the value "a=b".
  bool Next(std::pair<std::string, std::string>& part, std::string& error) {
    const size_t equals = text_.find('=', at_);
    const size_t semicolon = text_.find(';', at_);
    if (equals == std::string_view::npos || semicolon < equals) {
      error = "a part without \"=\" at position " + std::to_string(at_ + 1);
      return false;
    }
    part.first = std::string(Trimmed(text_.substr(at_, equals - at_)));
    if (part.first.empty()) {
      error = "an empty keyword at position " + std::to_string(at_ + 1);
      return false;
    }
    at_ = equals + 1;
    while (at_ < text_.size() && Blank(text_[at_])) ++at_;
    return Value(part.second, error);
  }

 private:
  // Braces enclose values only in ODBC form and quotes only in OLE DB form; other values run to
  // the next ";" and are trimmed of spaces and tabs. Inside an enclosure ";" and "=" are ordinary
  // characters and a doubled closer stands for one: the OLE DB value written "say ""hi""" reads as
  // say "hi".
  bool Value(std::string& value, std::string& error) {
    const char open = at_ < text_.size() ? text_[at_] : '\0';
    const bool braced = form_ == ConnectionString::Form::Odbc && open == '{';
    const bool quoted = form_ == ConnectionString::Form::OleDb && (open == '"' || open == '\'');
    if (!braced && !quoted) {
      const size_t end = std::min(text_.find(';', at_), text_.size());
      value = std::string(Trimmed(text_.substr(at_, end - at_)));
      at_ = end;
      return true;
    }
    const char close = braced ? '}' : open;
    value.clear();
    for (++at_;; ++at_) {
      if (at_ >= text_.size()) {
        error = std::string("an unclosed ") + (braced ? "brace" : "quote");
        return false;
      }
      if (text_[at_] != close) {
        value += text_[at_];
        continue;
      }
      if (at_ + 1 < text_.size() && text_[at_ + 1] == close) {
        value += close;  // doubled: one of it
        ++at_;
        continue;
      }
      break;
    }
    // After the closer only blanks may come before the ";" or the end, so "{a} b" is rejected.
    for (++at_; at_ < text_.size() && text_[at_] != ';'; ++at_) {
      if (!Blank(text_[at_])) {
        error = std::string("text after a closing ") + (braced ? "brace" : "quote") +
                " at position " + std::to_string(at_ + 1);
        return false;
      }
    }
    return true;
  }

  std::string_view text_;
  ConnectionString::Form form_;
  size_t at_ = 0;
};

// The pairs come in text order with duplicates kept; the first malformed part fails the whole
// text.
std::optional<Pairs> Read(std::string_view text, ConnectionString::Form form, std::string& error) {
  Pairs pairs;
  PartReader reader(text, form);
  while (!reader.AtEnd()) {
    std::pair<std::string, std::string> part;
    if (!reader.Next(part, error)) return std::nullopt;
    pairs.push_back(std::move(part));
  }
  return pairs;
}

bool HasProvider(const Pairs& pairs) {
  return std::any_of(pairs.begin(), pairs.end(),
                     [](const auto& pair) { return SameKeyword(pair.first, "PROVIDER"); });
}

// PWD, and every keyword that names a password ("Jet OLEDB:New Database Password").
bool IsPasswordKeyword(std::string_view keyword) {
  // Compared case-insensitively: "PWD" and "Jet OLEDB:Database Password" both count, while "PWDX"
  // does not.
  std::string folded(keyword);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded == "pwd" || folded.find("password") != std::string::npos;
}

// A value as it has to be written to be read back the same: in OLE DB form always in quotes,
// so that nothing in it can be taken for the braces of ODBC's form.
std::string Written(const std::string& value, ConnectionString::Form form) {
  // ODBC values stay unbraced only if they hold no ";", have no leading or trailing blank and do
  // not start with "{": "a}b" stays plain, while " a" becomes "{ a}".
  const bool plain = form == ConnectionString::Form::Odbc && value.find(';') == std::string::npos &&
                     Trimmed(value) == value && (value.empty() || value.front() != '{');
  if (plain) return value;
  const char open = form == ConnectionString::Form::Odbc ? '{' : '"';
  const char close = form == ConnectionString::Form::Odbc ? '}' : '"';
  std::string written(1, open);
  // The closing character is doubled inside, so the OLE DB value a"b is written "a""b".
  for (const char c : value) {
    written += c;
    if (c == close) written += c;
  }
  return written + close;
}

}  // namespace

std::optional<ConnectionString> ConnectionString::Parse(std::string_view text, std::string* error) {
  std::string ignored;
  std::string& reason = error ? *error : ignored;
  // The length is checked before any reading, so an oversized text is never scanned.
  if (text.size() > kMaxLength) {
    reason = "a connection string longer than " + std::to_string(kMaxLength) + " characters";
    return std::nullopt;
  }
  // The form decides how values are enclosed, and a provider decides the form, as the data
  // access layer reads it: by OLE DB's rules first; without a provider the text is ODBC's.
  std::string oleDbError;
  // Under OLE DB rules a quoted value such as "x;y" stays whole. The OLE DB error is kept only to
  // be reported if ODBC rules then find a provider.
  auto oleDb = Read(text, Form::OleDb, oleDbError);
  if (oleDb && HasProvider(*oleDb)) {
    ConnectionString parsed;
    parsed.form_ = Form::OleDb;
    parsed.pairs_ = std::move(*oleDb);
    return parsed;
  }
  auto odbc = Read(text, Form::Odbc, reason);
  if (!odbc) return std::nullopt;
  // A text that names a provider is OLE DB's, also where OLE DB's rules cannot read it or read
  // the provider as part of a value: neither form reads it as it stands.
  if (HasProvider(*odbc)) {
    // For a="x;Provider=y", OLE DB reads one value and no provider, while ODBC reads a provider;
    // the text is rejected rather than read either way.
    reason = oleDb ? "a provider keyword that OLE DB reads as part of a value" : oleDbError;
    return std::nullopt;
  }
  ConnectionString parsed;
  parsed.pairs_ = std::move(*odbc);
  return parsed;
}

const std::pair<std::string, std::string>* ConnectionString::Find(std::string_view keyword) const {
  const auto same = [keyword](const auto& pair) { return SameKeyword(pair.first, keyword); };
  // ODBC form takes the first of duplicate keywords and OLE DB form the last: with "UID=a;UID=b",
  // ODBC gives a and OLE DB gives b.
  if (form_ == Form::Odbc) {
    const auto found = std::find_if(pairs_.begin(), pairs_.end(), same);
    return found == pairs_.end() ? nullptr : &*found;
  }
  const auto found = std::find_if(pairs_.rbegin(), pairs_.rend(), same);
  return found == pairs_.rend() ? nullptr : &*found;
}

std::string ConnectionString::Value(std::string_view keyword) const {
  const auto* pair = Find(keyword);
  return pair ? pair->second : std::string();
}

bool ConnectionString::Has(std::string_view keyword) const {
  return Find(keyword) != nullptr;
}

// The first keyword present wins, even with an empty value; when none is present the result is an
// empty string.
std::string ConnectionString::FirstOf(std::initializer_list<std::string_view> keywords) const {
  for (const std::string_view keyword : keywords) {
    if (const auto* pair = Find(keyword)) return pair->second;
  }
  return {};
}

std::string ConnectionString::Database() const {
  return FirstOf({"DBQ", "Data Source"});
}

std::string ConnectionString::DefaultDir() const {
  return Value("DefaultDir");
}

std::string ConnectionString::User() const {
  return FirstOf({"UID", "User ID"});
}

std::string ConnectionString::Password() const {
  return FirstOf({"PWD", "Password"});
}

std::string ConnectionString::SystemDatabase() const {
  return FirstOf({"SYSTEMDB", "Jet OLEDB:System Database"});
}

// Only the listed provider names in OLE DB form and the listed Access driver names in ODBC form
// count, compared case-insensitively.
bool ConnectionString::IsJet() const {
  if (form_ == Form::OleDb) {
    const std::string provider = Provider();
    return SameKeyword(provider, "Microsoft.Jet.OLEDB.4.0") ||
           SameKeyword(provider, "Microsoft.Jet.OLEDB.3.51");
  }
  const std::string driver = Driver();
  return SameKeyword(driver, "Microsoft Access Driver (*.mdb)") ||
         SameKeyword(driver, "Microsoft Access Driver (*.mdb, *.accdb)");
}

// Each pair is written as keyword=value followed by ";", with the value of any password keyword
// replaced by the mask, so the result reads back in the same form but shows no password.
std::string ConnectionString::Masked() const {
  std::string text;
  for (const auto& [keyword, value] : pairs_) {
    text += keyword + "=" + (IsPasswordKeyword(keyword) ? kMask : Written(value, form_)) + ";";
  }
  return text;
}

namespace {

// Empty values are never enclosed; any other value is enclosed when it starts or ends with a blank
// or contains one of the special characters.
bool NeedsQuoting(std::string_view value, std::string_view special) {
  if (value.empty()) return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return blank(value.front()) || blank(value.back()) ||
         value.find_first_of(special) != std::string_view::npos;
}

std::string Enclosed(std::string_view value, char open, char close) {
  return open + Doubled(value, close) + close;
}

}  // namespace

// "a;b" becomes "{a;b}", while "x" stays x.
std::string ConnectionString::OdbcValue(std::string_view value) {
  if (!NeedsQuoting(value, ";{}=")) return std::string(value);
  return Enclosed(value, '{', '}');
}

// Quotes, ";" and "=" all force enclosure, and the value is then written between double quotes.
std::string ConnectionString::OleDbValue(std::string_view value) {
  if (!NeedsQuoting(value, ";\"'=")) return std::string(value);
  return Enclosed(value, '"', '"');
}

}  // namespace velmora
