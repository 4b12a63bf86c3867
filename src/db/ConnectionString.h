#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// A connection string as the platform's drivers read it, in ODBC form
// ("DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\db\KRDAT.MDB;UID=…;PWD=…;") or OLE DB form
// ("PROVIDER=Microsoft.Jet.OLEDB.4.0;User ID=…;Data Source=C:\db\KRDAT.MDB"). Keywords compare
// without regard to case and the blanks around them. An ODBC value in braces may hold ";" and
// "=" ("}}" inside stands for one "}"); an OLE DB value in double or single quotes may too (the
// quote doubled inside stands for one). The text is OLE DB's when, read by OLE DB's rules, it
// names a provider, as the data access layer decides; ODBC's otherwise. Of a keyword given
// twice the first counts in ODBC form, as ODBC drivers read it, the last in OLE DB form.
class ConnectionString {
 public:
  enum class Form { Odbc, OleDb };
  // Longer texts are refused: no driver takes them.
  static constexpr size_t kMaxLength = 64 * 1024;

  // Nothing for a malformed text, with the reason in English in `error`: a part without "=",
  // an empty keyword, an unclosed brace or quote, text after a closing brace or quote, a
  // provider that only ODBC's rules find, or a text longer than kMaxLength.
  static std::optional<ConnectionString> Parse(std::string_view text, std::string* error = nullptr);

  // OLE DB when a "Provider" keyword is given.
  Form GetForm() const { return form_; }
  // The value of a keyword, braces and quotes taken off; "" when it is not given.
  std::string Value(std::string_view keyword) const;
  bool Has(std::string_view keyword) const;
  // The keywords and values in their order, as written (for a driver that reads them itself).
  const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

  // The parts the providers use, from either form.
  std::string Driver() const { return Value("DRIVER"); }
  std::string Provider() const { return Value("PROVIDER"); }
  std::string Database() const;        // DBQ, or Data Source
  std::string DefaultDir() const;      // DefaultDir
  std::string User() const;            // UID, or User ID
  std::string Password() const;        // PWD, or Password
  std::string SystemDatabase() const;  // SYSTEMDB, or Jet OLEDB:System Database

  // True for the Access driver names and the Jet provider names.
  bool IsJet() const;
  // A value written into a text of either form so that it reads back as itself: as it is when
  // it holds nothing the form gives a meaning, else in braces ("}" doubled) or double quotes
  // (the quote doubled).
  static std::string OdbcValue(std::string_view value);
  static std::string OleDbValue(std::string_view value);

  // The text with every password value replaced by "*****", for logs and messages. An OLE DB
  // text reads back as the same keywords and values, an ODBC one too unless its values hold
  // what OLE DB's rules read as a provider.
  std::string Masked() const;

 private:
  // The value of the first of `keywords` that is given.
  std::string FirstOf(std::initializer_list<std::string_view> keywords) const;
  const std::pair<std::string, std::string>* Find(std::string_view keyword) const;

  Form form_ = Form::Odbc;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace velmora
