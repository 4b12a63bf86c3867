#include "Submissions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "ReportSubmission.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;

Submissions::Submission Report(const std::string& text) {
  return testing::ReportSubmission(text);
}

// The files of the store, unfinished ones too, but not the index.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The index and the store's own files (its identity, its owner's lock) are no stored files.
    if (entry.is_regular_file() && !name.starts_with("submissions.db") && !name.starts_with(".")) {
      files.push_back(entry.path().string());
    }
  }
  return files;
}

// What a crash leaves behind (a file whose row was never written, an unfinished temporary
// file) and a row whose file is gone: the next start removes them all, and says so.
TEST(Submissions, AStartCleansUpWhatACrashLeft) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  std::string kept;
  {
    Submissions store(data);
    EXPECT_EQ(store.Store(Report("eins")), 1);
    EXPECT_EQ(store.Store(Report("zwei")), 2);
    kept = store.StoredFile(2);
    fs::remove(store.StoredFile(1));
  }
  std::ofstream(data + "/20261213T010203-0123456789abcdef-report.txt") << "no row";
  std::ofstream(data + "/20261213T010203-x-report.txt.velmora-abc") << "half";
  std::ofstream(data + "/.unfinished/sole/20261213T010203-y-report.txt.velmora-def") << "half";
  std::vector<std::string> log;
  Submissions store(data, Submissions::kDefaultMaxStoreBytes,
                    [&log](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.StoredFile(1), "");
  EXPECT_EQ(store.StoredFile(2), kept);
  EXPECT_TRUE(fs::exists(kept));
  const auto left = Files(data);
  EXPECT_EQ(left, std::vector<std::string>{kept});
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{
                     "removed submission 1: its file is missing",
                     "removed the file without a row 20261213T010203-0123456789abcdef-report.txt",
                     "removed the unfinished file 20261213T010203-x-report.txt.velmora-abc",
                     "removed the unfinished file 20261213T010203-y-report.txt.velmora-def"}));
  // Numbers go on; a new file never takes the name of an old one.
  EXPECT_EQ(store.Store(Report("drei")), 3);
  EXPECT_NE(store.StoredFile(3), kept);
}

// A store written before files had names of their own keeps its files.
TEST(Submissions, OlderStoresAreTakenOver) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  fs::create_directories(data);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data + "/submissions.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "received TEXT, computer TEXT, kdnrkr TEXT, kdnrsv TEXT, kind TEXT, "
                         "signature TEXT, report_size INTEGER, file_name TEXT, file_size INTEGER);"
                         "INSERT INTO submissions (kind, report_size, file_name, file_size) VALUES "
                         "('report', 3, '', 0), ('file', 0, 'vlmScreen.bmp', 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::ofstream(data + "/1-report.txt") << "alt";
  std::ofstream(data + "/2-vlmScreen.bmp") << "BM";
  Submissions store(data);
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.StoredFile(1), data + "/1-report.txt");
  EXPECT_EQ(store.StoredFile(2), data + "/2-vlmScreen.bmp");
  EXPECT_TRUE(fs::exists(data + "/1-report.txt"));
}

TEST(Submissions, AFullStoreRefusesAndKeepsNothingOfTheRefused) {
  testing::TempFolder folder;
  Submissions store(folder.Path(), 10);
  EXPECT_EQ(store.Store(Report("12345678")), 1);
  EXPECT_THROW(store.Store(Report("123")), Submissions::Full);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(Files(folder.Path()).size(), 1u);
}

// The index's texts count against the limit as the files do, also after a new start; a
// submission larger than it announced is refused and leaves nothing.
TEST(Submissions, EverythingStoredCounts) {
  testing::TempFolder folder;
  Submissions::Submission named = Report("1234");
  named.computer = std::string(30, 'c');
  named.signature = std::string(32, 'A');
  {
    Submissions store(folder.Path(), 100);
    EXPECT_EQ(store.Store(named), 1);
    EXPECT_EQ(store.StoredBytes(), 66u);
    EXPECT_THROW(store.Store(named), Submissions::Full);
    Submissions::Submission liar = Report("12345");
    liar.maxContentBytes = 2;
    EXPECT_THROW(store.Store(liar), std::runtime_error);
    EXPECT_EQ(store.StoredBytes(), 66u);
  }
  Submissions again(folder.Path(), 100);
  EXPECT_EQ(again.StoredBytes(), 66u);
  EXPECT_EQ(again.Count(), 1);
  EXPECT_EQ(Files(folder.Path()).size(), 1u);
}

}  // namespace
}  // namespace velmora::server
