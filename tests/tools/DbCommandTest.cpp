/*
 * Runs the database tool's commands against a test machine and checks their exit codes and the
 * exact text they print. Each Run call starts with empty output and error streams and feeds the
 * given input as standard input.
 */
#include "tools/DbCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fixtures/KaromatDatabases.h"
#include "fixtures/TestMachine.h"

namespace velmora {
namespace {

using testing::KaromatDatabases;

class DbCommandTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    // Clearing both streams makes each check see only the output of the command just run.
    out_.str("");
    err_.str("");
    std::istringstream in(input);
    // The tool resolves the machine's drive paths through machine_.Paths().
    return DbCommand(machine_.Paths()).Run(arguments, in, out_, err_);
  }

  static constexpr const char* kKrdat =
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\KRData\\db\\KRDAT.MDB;UID=KRService;"
      "PWD={Kr;Pw'1}}};SYSTEMDB=C:\\KRData\\db\\KRSEC.MDW;";

  testing::TestMachine machine_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(DbCommandTest, QueriesStatementsTablesAndLinks) {
  // Creates the fixture databases that kKrdat and its linked files point to.
  KaromatDatabases(machine_).Build(46000, 1);
  EXPECT_EQ(Run({"query", kKrdat, "SELECT TOP 2 LogInID, computerid FROM SecLogins"}), 0)
      << err_.str();
  // Query output is a tab-separated header line and then one line per row.
  EXPECT_EQ(out_.str(), "LogInID\tcomputerid\n1\tKASSE-2\n2\tKASSE-2\n");
  // Only two rows have LogInID greater than 1 here, so two rows are reported changed.
  EXPECT_EQ(Run({"exec", kKrdat, "UPDATE SecLogins SET computerid = NULL WHERE LogInID > 1"}), 0);
  EXPECT_EQ(out_.str(), "2 record(s) changed\n");
  EXPECT_EQ(Run({"query", kKrdat, "SELECT computerid FROM SecLogins WHERE LogInID = 3"}), 0);
  // A database null is printed as the word NULL.
  EXPECT_EQ(out_.str(), "computerid\nNULL\n");
  EXPECT_EQ(Run({"links", kKrdat}), 0);
  // Each linked table is listed with the file it comes from, in the order the tool reports them.
  EXPECT_EQ(out_.str(),
            "DBVerInfoPrivate -> C:\\KRData\\db\\PRIVATE.MDB\n"
            "DBPropertiesPriv -> C:\\KRData\\db\\PRIVATE.MDB\n"
            "Lables -> C:\\KRData\\db\\PRIVATE.MDB\nPrintList -> C:\\KRData\\db\\PRIVATE.MDB\n"
            "OwnProductInfos -> C:\\KRData\\db\\PRIVATE.MDB\nStocks -> C:\\KRData\\db\\STOCKS.MDB\n"
            "StockInfo -> C:\\KRData\\db\\STOCKS.MDB\n");
  EXPECT_EQ(Run({"tables", kKrdat}), 0);
  // The table listing starts with the local tables in alphabetical order and also includes the
  // linked ones with their source files.
  EXPECT_TRUE(out_.str().starts_with("AccessRights\nComputers\nCountryTable\n")) << out_.str();
  EXPECT_NE(out_.str().find("StockInfo -> C:\\KRData\\db\\STOCKS.MDB\n"), std::string::npos);

  // A failing statement gives exit code 1, and the numbered database error goes to the error
  // stream.
  EXPECT_EQ(Run({"query", kKrdat, "SELECT * FROM Fehlt"}), 1);
  EXPECT_NE(err_.str().find("ERROR: (3078)"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"exec", "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\x.mdb;", "x"}), 1);
  EXPECT_NE(err_.str().find("ERROR: (3024) Could not find file 'C:\\x.mdb'."), std::string::npos)
      << err_.str();
  // A query without its SQL text is rejected with the usage text.
  EXPECT_EQ(Run({"query", kKrdat}), 1);
  EXPECT_NE(err_.str().find("Usage:"), std::string::npos);
}

// A new database and workgroup file made here open like the products' own.
TEST_F(DbCommandTest, CreatesDatabasesAndAccounts) {
  machine_.File("Neu/.keep", "");
  // The folder C:\Neu has to exist beforehand, which is why a file is placed in it first.
  EXPECT_EQ(Run({"create", "C:\\Neu\\KUNDEN.MDB"}), 0) << err_.str();
  // Creating over an existing database fails rather than replacing it.
  EXPECT_EQ(Run({"create", "C:\\Neu\\KUNDEN.MDB"}), 1);
  EXPECT_EQ(Run({"create", "Q:\\KUNDEN.MDB"}), 1);
  // The password comes from standard input. The CRLF ending is not part of it, since "geheim;1"
  // opens the database later.
  EXPECT_EQ(Run({"adduser", "C:\\Neu\\SEC.MDW", "Anna"}, "geheim;1\r\n"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "Account Anna stored in C:\\Neu\\SEC.MDW\n");
  const std::string text =
      "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=C:\\Neu\\KUNDEN.MDB;"
      "UID=anna;PWD={geheim;1};SYSTEMDB=C:\\Neu\\SEC.MDW;";
  EXPECT_EQ(Run({"exec", text, "CREATE TABLE Kunden (Nr INTEGER PRIMARY KEY, Name TEXT)"}), 0)
      << err_.str();
  EXPECT_EQ(Run({"tables", text}), 0);
  EXPECT_EQ(out_.str(), "Kunden\n");
  // A file that is no workgroup database is never taken over.
  machine_.File("Neu/TEXT.MDW", "kein Arbeitsgruppen-File");
  EXPECT_EQ(Run({"adduser", "C:\\Neu\\TEXT.MDW", "Anna"}, "x\n"), 1);
  // 24 bytes is the length of the text written to the file, so the failed adduser left it
  // untouched.
  EXPECT_EQ(std::filesystem::file_size(machine_.Host("Neu/TEXT.MDW")), 24u);
}

}  // namespace
}  // namespace velmora
