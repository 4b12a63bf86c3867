#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/modErrorService.h"
#include "support/ErrorLogSandbox.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using testing::ErrorLogSandbox;

const std::string kFooter =
    "Date\t2024-01-31\r\n"
    "Time\t09:05:07\r\n"
    "Process\t4321\r\n"
    "Tread\t1234\r\n"
    "\r\n"
    "=============================================\r\n"
    "\r\n";

struct Failure {
  int32_t number = 91;
  std::string description = "Object variable or With block variable not set";
  int32_t line = 0;
  int32_t lastDllError = 0;
  std::string source = "VelmoraST";
  std::string component = "clsTests";
  std::string procedure = "Assume";
  std::string extra;

  int32_t Report() {
    return modErrorService::ReportError(number, description, line, lastDllError, source, component,
                                        procedure, extra);
  }
};

class ErrorServiceTest : public ::testing::Test {
 protected:
  ErrorLogSandbox sandbox_;
};

TEST_F(ErrorServiceTest, EntryIsWrittenByteForByte) {
  Failure failure;
  failure.line = 120;
  failure.lastDllError = 87;
  EXPECT_EQ(failure.Report(), modErrorService::Resume);

  const auto files = ErrorLogSandbox::LogFiles(sandbox_.ProgramFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename(),
            "vlmErrorLog-VelmoraST-20240131-0000000000-1234.log");
  EXPECT_EQ(ErrorLogSandbox::Contents(files[0]),
            "Error No.\t005B\r\n"
            "Error Description\tObject variable or With block variable not set\r\n"
            "Error Source\tVelmoraST\r\n"
            "Components\tclsTests\r\n"
            "Procedure\tAssume\r\n"
            "Line No.\t120\r\n"
            "Last DLL Error No.\t87\r\n"
            "\r\n" +
                kFooter);
}

// An address with a login in a failure keeps its password out of the log.
TEST_F(ErrorServiceTest, PasswordsInAddressesAreMasked) {
  Failure failure;
  failure.description = "Cannot connect to http://hans:Geheim1@proxy:3128/";
  failure.extra = "ftp://anna:Geheim2@dateien/x";
  failure.Report();
  const std::string entry = sandbox_.Entries().at(0);
  EXPECT_EQ(entry.find("Geheim"), std::string::npos) << entry;
  EXPECT_NE(entry.find("http://hans:***@proxy:3128/"), std::string::npos) << entry;
  EXPECT_NE(entry.find("ftp://anna:***@dateien/x"), std::string::npos) << entry;
}

TEST_F(ErrorServiceTest, ExtraTextGetsItsOwnLines) {
  Failure failure;
  failure.extra = "C:\\Velmora\\sv.ini";
  failure.Report();
  const std::string entry = sandbox_.Entries().at(0);
  EXPECT_NE(entry.find("Last DLL Error No.\t0\r\n"
                       "Additional Debug String :\r\n"
                       "C:\\Velmora\\sv.ini\r\n"
                       "\r\n"
                       "Date\t"),
            std::string::npos)
      << entry;
}

TEST_F(ErrorServiceTest, EntryWithoutExtraTextHasNoDebugStringLine) {
  Failure failure;
  failure.Report();
  EXPECT_EQ(sandbox_.Entries().at(0).find("Additional Debug String"), std::string::npos);
}

TEST_F(ErrorServiceTest, ErrorNumberIsLastFourHexDigits) {
  const struct {
    int32_t number;
    const char* logged;
  } cases[] = {
      {0, "0000"},
      {91, "005B"},
      {0xABCDE, "BCDE"},
      {9999999, "967F"},  // 0x98967F
      {static_cast<int32_t>(0x80040001), "0001"},
      {-1, "FFFF"},
  };
  for (const auto& c : cases) {
    Failure failure;
    failure.number = c.number;
    failure.Report();
  }
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), std::size(cases));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].substr(0, 16), std::string("Error No.\t") + cases[i].logged + "\r\n")
        << cases[i].number;
  }
}

TEST_F(ErrorServiceTest, EachEntryGoesToANewFileCountedFromZero) {
  Failure first;
  Failure second;
  first.Report();
  second.Report();
  const auto files = ErrorLogSandbox::LogFiles(sandbox_.ProgramFolder());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename(),
            "vlmErrorLog-VelmoraST-20240131-0000000000-1234.log");
  EXPECT_EQ(std::filesystem::path(files[1]).filename(),
            "vlmErrorLog-VelmoraST-20240131-0000000001-1234.log");
}

TEST_F(ErrorServiceTest, FloodGuardLeavesWithoutLoggingWithin100Ms) {
  sandbox_.SetAutoAdvance(0);
  Failure failure;
  EXPECT_EQ(failure.Report(), modErrorService::Resume);
  sandbox_.Advance(50);
  EXPECT_EQ(failure.Report(), modErrorService::Leave);
  EXPECT_EQ(sandbox_.Entries().size(), 1u);

  // Measured from the last logged failure, not from the refused one.
  sandbox_.Advance(50);
  EXPECT_EQ(failure.Report(), modErrorService::Resume);
  sandbox_.Advance(99);
  EXPECT_EQ(failure.Report(), modErrorService::Leave);
  sandbox_.Advance(51);
  EXPECT_EQ(failure.Report(), modErrorService::Resume);
  EXPECT_EQ(sandbox_.Entries().size(), 3u);
}

TEST_F(ErrorServiceTest, WriteErrorLogAppendsTheFooterToAnyText) {
  modErrorService::WriteErrorLog("MD5 failed\r\n");
  EXPECT_EQ(sandbox_.Entries().at(0), "MD5 failed\r\n" + kFooter);
}

// The server's worker threads log at once: every entry arrives whole, each thread's in its order.
TEST_F(ErrorServiceTest, ThreadsLogWholeEntries) {
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        modErrorService::WriteErrorLog("thread " + std::to_string(t) + " entry " +
                                       std::to_string(i) + "\r\n");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto entries = sandbox_.Entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const auto& entry : entries) {
    int thread = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(entry.c_str(), "thread %d entry %d", &thread, &index), 2) << entry;
    EXPECT_TRUE(entry.ends_with(kFooter)) << entry;
    // The files are numbered in the order the entries were written.
    EXPECT_EQ(index, next[thread]++) << entry;
  }
}

TEST_F(ErrorServiceTest, AWriterTakesEveryEntry) {
  std::vector<std::string> taken;
  modErrorService::SetWriter([&taken](const std::string& entry) { taken.push_back(entry); });
  modErrorService::WriteErrorLog("MD5 failed\r\n");
  Failure().Report();
  modErrorService::SetWriter(nullptr);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], "MD5 failed\r\n" + kFooter.substr(0, kFooter.size() - 2));
  EXPECT_TRUE(taken[1].starts_with("Error No.\t005B\r\n"));
  EXPECT_TRUE(sandbox_.Entries().empty());

  std::ostringstream stream;
  modErrorService::LinesTo(stream)(taken[0]);
  EXPECT_EQ(stream.str(), "MD5 failed; Date 2024-01-31; Time 09:05:07; Process 4321; Tread 1234\n");
}

TEST_F(ErrorServiceTest, ExistingFileIsAppendedTo) {
  const std::string name =
      sandbox_.ProgramFolder() + "/vlmErrorLog-VelmoraST-20240131-0000000000-1234.log";
  std::ofstream(name, std::ios::binary) << "earlier process\r\n";
  modErrorService::WriteErrorLog("x\r\n");
  EXPECT_EQ(ErrorLogSandbox::Contents(name), "earlier process\r\nx\r\n" + kFooter);
}

TEST(ErrorServiceLimit, FileThatWouldExceedOneMebibyteIsEmptiedFirst) {
  const std::string entry = "x\r\n" + kFooter;
  // The limit counts the entry without its closing CRLF.
  const size_t atLimit = 0x100000 - (entry.size() - 2);
  const struct {
    size_t existing;
    size_t expected;
  } cases[] = {{atLimit, atLimit + entry.size()}, {atLimit + 1, entry.size()}};
  for (const auto& c : cases) {
    ErrorLogSandbox sandbox;
    const std::string name =
        sandbox.ProgramFolder() + "/vlmErrorLog-VelmoraST-20240131-0000000000-1234.log";
    std::ofstream(name, std::ios::binary) << std::string(c.existing, 'a');
    modErrorService::WriteErrorLog("x\r\n");
    EXPECT_EQ(std::filesystem::file_size(name), c.expected) << c.existing;
  }
}

TEST_F(ErrorServiceTest, UnwritableFolderFallsBackToFileWithoutCounter) {
  std::filesystem::remove_all(sandbox_.ProgramFolder());
  Failure failure;
  failure.Report();
  const auto files = ErrorLogSandbox::LogFiles(sandbox_.FallbackFolder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename(), "vlmErrorLog-VelmoraST-20240131-1234.log");
  EXPECT_EQ(ErrorLogSandbox::Contents(files[0]).substr(0, 16), "Error No.\t005B\r\n");
}

TEST_F(ErrorServiceTest, FallbackFolderCanBeMovedToTheMachinesDrive) {
  testing::TempFolder drive;
  modErrorService::SetFallbackFolder(drive.Path());
  std::filesystem::remove_all(sandbox_.ProgramFolder());
  modErrorService::WriteErrorLog("x\r\n");
  EXPECT_EQ(ErrorLogSandbox::LogFiles(drive.Path()).size(), 1u);
  EXPECT_TRUE(ErrorLogSandbox::LogFiles(sandbox_.FallbackFolder()).empty());
}

}  // namespace
}  // namespace velmora
