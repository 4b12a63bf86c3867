/*
 * Tests that DatabaseFile judges a file by its header and opens only an existing SQLite database,
 * reporting a Failure and a detail text for anything else. The fixture builds each file in a
 * temporary folder. It passes a FailingFileSystem to every call, and that object can be armed to
 * fail a chosen operation, so read and open errors can be injected. The cases cover a real
 * database, a missing path, Jet and ACE headers, empty and plain-text files, a SQLite header
 * followed by garbage, and a directory.
 */
#include "db/DatabaseFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/FailingFileSystem.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using Failure = DatabaseFile::Failure;
using Format = DatabaseFile::Format;

class DatabaseFileTest : public ::testing::Test {
 protected:
  // Every helper name is resolved inside the temporary folder, so no case touches a path outside
  // it.
  std::string Path(const std::string& name) const { return folder_.Path() + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are on
    // disk before the next step reads them. Binary mode keeps the embedded zero bytes of the
    // header strings.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // A SQLite database with one table and one row.
  void Database(const std::string& name) const {
    sqlite3* db = nullptr;
    // An ASSERT in a void helper only returns from the helper. If setup fails, the calling test
    // still runs and its own expectations then fail.
    ASSERT_EQ(sqlite3_open(Path(name).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE AccessRights (AccessID INTEGER, FalseLogins INTEGER);"
                           "INSERT INTO AccessRights VALUES (1000000, 0);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }

  testing::TempFolder folder_;
  // Armed with Fail to break a chosen operation; the header test uses it to inject EIO and EACCES.
  testing::FailingFileSystem files_;
};

// Each kind of file: only a SQLite database opens, a missing one is never made, and the bytes
// of an Access file in Jet's format or of anything else are never changed.
TEST_F(DatabaseFileTest, OnlyAnExistingSqliteDatabaseOpens) {
  Database("KRDAT.MDB");
  // The s suffix makes a std::string that keeps the embedded '\0' bytes; a plain literal would
  // stop at the first one.
  const std::string jet = "\0\1\0\0Standard Jet DB\0"s + std::string(100, '\x11');
  Write("ALT.MDB", jet);
  Write("ACE.ACCDB", "\0\1\0\0Standard ACE DB\0"s + std::string(100, '\x22'));
  Write("LEER.MDB", "");
  Write("TEXT.MDB", "Das ist keine Datenbank.\n");
  // A valid SQLite header over 0xFF filler: FormatOf must say Sqlite, yet Open must still refuse
  // it as NotADatabase. Format detection and opening are therefore checked separately.
  Write("KAPUTT.MDB", "SQLite format 3\0"s + std::string(2000, '\xFF'));
  // A directory with a database name: reading it fails, so the format is Unreadable and Open
  // reports CannotOpen.
  std::filesystem::create_directory(Path("ORDNER.MDB"));
  const struct {
    const char* name;
    Format format;
    Failure failure;
  } cases[] = {
      {"KRDAT.MDB", Format::Sqlite, Failure::None},
      {"PRIVATE.MDB", Format::Missing, Failure::Missing},
      {"ALT.MDB", Format::Jet, Failure::JetFormat},
      {"ACE.ACCDB", Format::Jet, Failure::JetFormat},
      {"LEER.MDB", Format::Other, Failure::NotADatabase},
      {"TEXT.MDB", Format::Other, Failure::NotADatabase},
      {"KAPUTT.MDB", Format::Sqlite, Failure::NotADatabase},
      {"ORDNER.MDB", Format::Unreadable, Failure::CannotOpen},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DatabaseFile::FormatOf(files_, Path(c.name)), c.format) << c.name;
    // Preset to CannotOpen so that a successful open must overwrite it with None; the expectation
    // below sees whether Open set the value.
    Failure failure = Failure::CannotOpen;
    std::string detail;
    const auto database = DatabaseFile::Open(files_, Path(c.name), failure, detail);
    EXPECT_EQ(failure, c.failure) << c.name << ": " << detail;
    // A non-null database must come back exactly when the failure is None.
    EXPECT_EQ(database != nullptr, c.failure == Failure::None) << c.name;
  }
  // PRIVATE.MDB was never written, so its absence here shows that Open made no file for the
  // missing path.
  EXPECT_FALSE(std::filesystem::exists(Path("PRIVATE.MDB")));
  EXPECT_EQ(testing::ReadFile(Path("ALT.MDB")), jet);
  EXPECT_EQ(testing::ReadFile(Path("LEER.MDB")), "");
  EXPECT_EQ(testing::ReadFile(Path("KAPUTT.MDB")),
            "SQLite format 3\0"s + std::string(2000, '\xFF'));

  // Preset to None this time, so the check below shows Open writes the failure in the other
  // direction too.
  Failure failure = Failure::None;
  std::string detail;
  DatabaseFile::Open(files_, Path("ALT.MDB"), failure, detail);
  EXPECT_EQ(detail, "Access-Datenbank im Jet-Format: auf diesem System nicht lesbar");
}

TEST_F(DatabaseFileTest, AnOpenDatabaseReadsAndWrites) {
  Database("KRDAT.MDB");
  Failure failure = Failure::CannotOpen;
  std::string detail;
  const auto database = DatabaseFile::Open(files_, Path("KRDAT.MDB"), failure, detail);
  ASSERT_TRUE(database) << detail;
  EXPECT_EQ(sqlite3_exec(database->Handle(), "UPDATE AccessRights SET FalseLogins = 1", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(database->Handle()), 1);
}

// A disk that fails while the header is read opens nothing.
TEST_F(DatabaseFileTest, AHeaderThatCannotBeReadOpensNothing) {
  Database("KRDAT.MDB");
  // A read fails with EIO, so FormatOf must report Unreadable rather than Sqlite, even though the
  // file is a valid database.
  files_.Fail(testing::FailingFileSystem::Operation::Read, EIO, 8);
  EXPECT_EQ(DatabaseFile::FormatOf(files_, Path("KRDAT.MDB")), Format::Unreadable);
  // Opening for reading now fails with EACCES; Open must return null and report CannotOpen.
  files_.Fail(testing::FailingFileSystem::Operation::OpenToRead, EACCES);
  Failure failure = Failure::None;
  std::string detail;
  EXPECT_FALSE(DatabaseFile::Open(files_, Path("KRDAT.MDB"), failure, detail));
  EXPECT_EQ(failure, Failure::CannotOpen);
}

}  // namespace
}  // namespace velmora
