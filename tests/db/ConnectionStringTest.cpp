/*
 * Tests ConnectionString::Parse on ODBC and OLE DB connection strings: which form a text has,
 * whether it names the Jet driver or provider, the database, user, password and workgroup values
 * taken from it, how enclosed and repeated values are read, the reason given for each malformed
 * text, and the helpers that mask passwords and write values so they parse back unchanged.
 */
#include "db/ConnectionString.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

using Form = ConnectionString::Form;

// The strings the database tests build, and what the providers take from them.
TEST(ConnectionString, TheToolsOwnStrings) {
  // Each case gives the text and what each accessor returns, with empty strings for values the
  // text lacks.
  const struct {
    std::string text;
    Form form;
    bool jet;
    std::string database, defaultDir, user, password, systemDatabase;
  } cases[] = {
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Karomat\\db\\KRDAT.MDB;DefaultDir=C:\\"
       "Karomat\\db\\;UID=kr-user;PWD=kr-pw;SYSTEMDB=C:\\Karomat\\db\\KRSEC.MDW;",
       Form::Odbc, true, "C:\\Karomat\\db\\KRDAT.MDB", "C:\\Karomat\\db\\", "kr-user", "kr-pw",
       "C:\\Karomat\\db\\KRSEC.MDW"},
      {"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=PRIVATE.MDB;UID=u;PWD=;", Form::Odbc, true,
       "PRIVATE.MDB", "", "u", "", ""},
      {"PROVIDER=Microsoft.Jet.OLEDB.4.0;User ID=kr-user;Password=kr-pw;Jet OLEDB:System "
       "Database=C:\\db\\KRSEC.MDW;Data Source=C:\\db\\KRDAT.MDB",
       Form::OleDb, true, "C:\\db\\KRDAT.MDB", "", "kr-user", "kr-pw", "C:\\db\\KRSEC.MDW"},
      // Keywords without regard to case and blanks; another driver is no Jet.
      {" driver = {SQLite3 ODBC Driver} ; database=/tmp/x.db; dbq = D:\\a.mdb ;uid=u", Form::Odbc,
       false, "D:\\a.mdb", "", "u", "", ""},
      {"Provider=microsoft.jet.oledb.4.0;data source=\"C:\\a;b.mdb\";password='it''s'", Form::OleDb,
       true, "C:\\a;b.mdb", "", "", "it's", ""},
  };
  // Database() takes DBQ in the ODBC form, so in the fourth case the database= part is ignored; in
  // the OLE DB form it takes Data Source.
  for (const auto& c : cases) {
    std::string error;
    const auto parsed = ConnectionString::Parse(c.text, &error);
    // The reason from Parse is printed, so a refused case says why.
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(parsed->GetForm(), c.form) << c.text;
    EXPECT_EQ(parsed->IsJet(), c.jet) << c.text;
    EXPECT_EQ(parsed->Database(), c.database) << c.text;
    EXPECT_EQ(parsed->DefaultDir(), c.defaultDir) << c.text;
    EXPECT_EQ(parsed->User(), c.user) << c.text;
    EXPECT_EQ(parsed->Password(), c.password) << c.text;
    EXPECT_EQ(parsed->SystemDatabase(), c.systemDatabase) << c.text;
  }
}

// Enclosed values keep what would end or split a plain one; of a keyword given twice ODBC takes
// the first, OLE DB the last.
TEST(ConnectionString, EnclosedValuesAndRepeatedKeywords) {
  const struct {
    std::string text;
    std::string keyword;
    std::string value;
  } cases[] = {
      {"DRIVER={A};PWD={a;b=c}", "PWD", "a;b=c"},
      {"DRIVER={A};PWD={a}}b}", "PWD", "a}b"},
      {"DRIVER={A};PWD=  {x}  ;UID=u", "PWD", "x"},
      {"DRIVER={A};PWD=\"quoted\"", "PWD", "\"quoted\""},  // ODBC knows no quotes
      {"DRIVER={A};UID=first;uid=second", "UID", "first"},
      {"Provider=P;User ID=first;user id=second", "USER ID", "second"},
      {"Provider=P;Password=\"a\"\"b\"", "Password", "a\"b"},
      {"Provider=P;Data Source={C:\\x}", "Data Source", "{C:\\x}"},  // OLE DB knows no braces
      {"DRIVER={A};;;UID=u;;", "UID", "u"},
      {"DRIVER={A};EMPTY=", "EMPTY", ""},
      {"DRIVER={A}", "MISSING", ""},
  };
  // Value ignores the keyword's case, as USER ID and Password show, and an absent keyword reads as
  // empty.
  for (const auto& c : cases) {
    const auto parsed = ConnectionString::Parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->Value(c.keyword), c.value) << c.text;
  }
}

TEST(ConnectionString, MalformedTextsAreRefusedWithTheirReason) {
  const struct {
    std::string text;
    std::string reason;
  } cases[] = {
      {"DRIVER={A};DBQ", "a part without \"=\" at position 12"},
      {"DRIVER={A};novalue;UID=u", "a part without \"=\" at position 12"},
      {"DRIVER={A};=x", "an empty keyword at position 12"},
      {"DRIVER={Microsoft Access Driver (*.mdb);DBQ=x", "an unclosed brace"},
      {"DRIVER={A}x;DBQ=y", "text after a closing brace at position 11"},
      {"Provider=P;Password=\"abc", "an unclosed quote"},
      {"Provider=P;Password='a'b;", "text after a closing quote at position 24"},
      {"A=\"x;Provider=P;B=\"", "a provider keyword that OLE DB reads as part of a value"},
      {std::string(ConnectionString::kMaxLength + 1, 'x'),
       "a connection string longer than 65536 characters"},
  };
  // Positions count from 1: in DRIVER={A};DBQ the part DBQ follows 11 characters, at position 12,
  // and in Provider=P;Password='a'b the b follows 23, at 24.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ConnectionString::Parse(c.text, &error)) << c.text;
    // Only the first 80 characters are printed, since one case is longer than 65536.
    EXPECT_EQ(error, c.reason) << c.text.substr(0, 80);
  }
  // Nothing at all is no connection string, but no malformed one either.
  const auto empty = ConnectionString::Parse(" ; ");
  // Blanks and empty parts alone parse to an empty pair list, not a failure.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Pairs().empty());
}

// What goes into a log names no password, and reads back as the same connection otherwise.
TEST(ConnectionString, MaskedTextsHideEveryPassword) {
  const auto odbc = ConnectionString::Parse(
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\a b\\x.mdb;UID=u;PWD={geheim;1}");
  ASSERT_TRUE(odbc);
  // For this text Masked drops the DRIVER braces, leaves the path with its blank unenclosed,
  // writes the password as five asterisks and ends each pair with a semicolon.
  EXPECT_EQ(odbc->Masked(),
            "DRIVER=Microsoft Access Driver (*.mdb);DBQ=C:\\a b\\x.mdb;UID=u;PWD=*****;");
  const auto oleDb = ConnectionString::Parse(
      "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"geheim\";Jet OLEDB:Database Password=x;"
      "Data Source=\"C:\\a;b.mdb\"");
  ASSERT_TRUE(oleDb);
  const std::string masked = oleDb->Masked();
  EXPECT_EQ(masked.find("geheim"), std::string::npos) << masked;
  // The masked text must parse again, with the path holding a semicolon still whole and both
  // password keywords reading as the mask.
  const auto again = ConnectionString::Parse(masked);
  ASSERT_TRUE(again) << masked;
  EXPECT_EQ(again->Database(), "C:\\a;b.mdb");
  EXPECT_EQ(again->Password(), "*****");
  EXPECT_EQ(again->Value("Jet OLEDB:Database Password"), "*****");
}

// A value written with the helpers reads back as itself, whatever it holds.
TEST(ConnectionStringTest, WrittenValuesReadBackAsThemselves) {
  // The values cover each character that would end, split or enclose a plain value, one of them
  // reading like a further UID pair.
  for (const std::string value :
       {"plain", "", "a;b", "x}y", "{start", "a=b", " blank ", "it's \"q\"", "}}", ";UID=x"}) {
    const auto odbc = ConnectionString::Parse("DRIVER={Microsoft Access Driver (*.mdb)};PWD=" +
                                              ConnectionString::OdbcValue(value) + ";UID=u;");
    ASSERT_TRUE(odbc) << value;
    EXPECT_EQ(odbc->Password(), value);
    // User must still read u, so no part of the value spills into the pair after it.
    EXPECT_EQ(odbc->User(), "u");
    const auto oleDb = ConnectionString::Parse("Provider=Microsoft.Jet.OLEDB.4.0;Password=" +
                                               ConnectionString::OleDbValue(value) + ";User ID=u");
    ASSERT_TRUE(oleDb) << value;
    EXPECT_EQ(oleDb->Password(), value);
    EXPECT_EQ(oleDb->User(), "u");
  }
}

}  // namespace
}  // namespace velmora
