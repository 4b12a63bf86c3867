/*
 * Checks LinuxLogFiles: Append adds text to a plain file or, with true as last argument, empties
 * it first, Size reports its length, and anything that is not a plain file is refused without
 * being touched. TempFolder must name some folder.
 */
#include "platform/linux/LinuxLogFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace velmora {
namespace {

TEST(LinuxLogFiles, AppendsEmptiesAndRefusesWhatIsNoPlainFile) {
  testing::TempFolder folder;
  const LinuxLogFiles files;
  const std::string log = folder.Path() + "/a.log";
  // A log that does not exist yet has size 0 rather than an error.
  EXPECT_EQ(files.Size(log), 0);
  EXPECT_TRUE(files.Append(log, "eins\r\n", false));
  EXPECT_TRUE(files.Append(log, "zwei\r\n", false));
  EXPECT_EQ(testing::ReadFile(log), "eins\r\nzwei\r\n");
  // Two lines of six bytes each, counting the carriage return and line feed.
  EXPECT_EQ(files.Size(log), 12);
  // With true as last argument the old lines are dropped and only the new one remains.
  EXPECT_TRUE(files.Append(log, "drei\r\n", true));
  EXPECT_EQ(testing::ReadFile(log), "drei\r\n");

  // A link planted where the log goes (as in a shared temporary folder) is not followed.
  const std::string target = folder.Path() + "/target";
  const std::string planted = folder.Path() + "/planted.log";
  ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
  // Append fails on the link, and the file it points to is never created.
  EXPECT_FALSE(files.Append(planted, "x", false));
  EXPECT_FALSE(std::filesystem::exists(target));
  const std::string fifo = folder.Path() + "/fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(files.Append(fifo, "x", false));  // at once, without a reader
  // The folder itself is refused as a log.
  EXPECT_FALSE(files.Append(folder.Path(), "x", false));
  EXPECT_FALSE(files.TempFolder().empty());
}

}  // namespace
}  // namespace velmora
