/*
 * Runs the http tool in-process against a local test server, a raw socket peer and an unused port.
 * It checks stdout, stderr, the exit code and any -o file. Run clears both streams and builds a
 * fresh command, so each assertion sees only the last call. The cases cover bodies passed byte for
 * byte, targets left untouched by failed downloads, FIFOs and devices written in place, and form
 * posts reaching the server unaltered.
 */
#include "tools/HttpCommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "LocalServer.h"
#include "RawPeer.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class HttpCommandTest : public ::testing::Test {
 protected:
  // 256 << 20 is 268435456 bytes, or 256 MiB; tests lower it to reach the too-large case. Both
  // streams are emptied first so text from an earlier call never matches a later check.
  int Run(const std::vector<std::string>& arguments, uint64_t maxBodyBytes = 256 << 20) {
    out_.str("");
    err_.str("");
    return HttpCommand({}, std::chrono::seconds(20), maxBodyBytes).Run(arguments, out_, err_);
  }

  testing::TempFolder folder_;
  // Declared after folder_, so it is built after it and can use that folder's path.
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  std::ostringstream out_;
  std::ostringstream err_;
};

// The body's bytes unchanged on standard output, the status and errors on standard error.
TEST_F(HttpCommandTest, WritesTheBodyAsItCame) {
  EXPECT_EQ(Run({"get", server_.Url("/kr32/post.asp?onlinetest=onlinetest")}), 0);
  EXPECT_EQ(out_.str(), "<condition>ok</condition>");
  EXPECT_EQ(err_.str(), "200\n");
  EXPECT_EQ(Run({"get", server_.Url("/utf16")}), 0);
  // The body holds zero bytes; the s literal keeps them, so any copy of the body through a C
  // string would fail here.
  EXPECT_EQ(out_.str(), "H\0i\0\xE4\0"s);
  EXPECT_EQ(Run({"head", server_.Url("/")}), 0);
  EXPECT_EQ(out_.str(), "");
  // A 404 still writes its body but exits 1; the error line comes before the status line.
  EXPECT_EQ(Run({"get", server_.Url("/missing")}), 1);
  EXPECT_EQ(out_.str(), "gone");
  EXPECT_EQ(err_.str(), "Error 4: Invalid HttpQueryInfo result: 404 (0)\n404\n");
}

TEST_F(HttpCommandTest, WritesTheBodyToAFile) {
  const std::string file = folder_.Path() + "/answer.bin";
  EXPECT_EQ(Run({"get", "-o", file, server_.Url("/utf16")}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(testing::ReadFile(file), "H\0i\0\xE4\0"s);
  // The parent of this target is the regular file written just above, so nothing can be created
  // there; -o is also accepted after the URL.
  EXPECT_EQ(Run({"get", server_.Url("/utf16"), "-o", folder_.Path() + "/answer.bin/x"}), 1);
  EXPECT_NE(err_.str().find("Cannot write "), std::string::npos) << err_.str();
}

// A request that brought no whole answer leaves the named file as it was, or missing.
TEST_F(HttpCommandTest, LeavesTheFileAsItWasWithoutAWholeAnswer) {
  // The header promises 1000 bytes but far fewer follow, so the answer is incomplete.
  testing::RawPeer cut({{"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nnur ein Teil"}});
  struct Case {
    std::string name;
    std::string url;
    uint64_t maxBodyBytes;
    std::string says;
  };
  // The /utf16 body is 6 bytes, so a cap of 4 makes it too large; the first case's port has no
  // listener.
  const std::vector<Case> cases = {
      {"refused", "http://127.0.0.1:" + std::to_string(testing::LoopbackListener::FreePort()) + "/",
       256 << 20, "no answer came"},
      {"cut off", cut.Url("/"), 256 << 20, "did not come whole"},
      {"too large", server_.Url("/utf16"), 4, "did not come whole"},
  };
  for (const auto& c : cases) {
    for (const bool existing : {false, true}) {
      SCOPED_TRACE(c.name + (existing ? ", existing file" : ", no file"));
      // to_string of the bool gives out-0 or out-1, so the two variants never share a file.
      const std::string file = folder_.Path() + "/out-" + std::to_string(existing);
      if (existing) std::ofstream(file) << "alt";
      EXPECT_EQ(Run({"get", c.url, "-o", file}, c.maxBodyBytes), 1);
      EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
      if (existing) {
        EXPECT_EQ(testing::ReadFile(file), "alt");
      } else {
        EXPECT_EQ(access(file.c_str(), F_OK), -1);
      }
      // Removing the target lets the next case start without a file and leaves only leftovers for
      // the check below.
      std::remove(file.c_str());
    }
  }
  // No temporary file is left beside the targets either.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
    // Every target was removed above, so any remaining out- entry is a leftover temporary file.
    EXPECT_FALSE(entry.path().filename().string().starts_with("out-")) << entry.path();
  }
}

// An answer other than 200 is still written, as it came, with exit code 1.
TEST_F(HttpCommandTest, WritesAnErrorPageWithExitCodeOne) {
  const std::string file = folder_.Path() + "/page";
  std::ofstream(file) << "alt";
  EXPECT_EQ(Run({"get", server_.Url("/missing"), "-o", file}), 1);
  EXPECT_EQ(testing::ReadFile(file), "gone");
}

// A FIFO or device is written into, never replaced by a regular file.
TEST_F(HttpCommandTest, WritesIntoFifosAndDevicesInPlace) {
  const std::string fifo = folder_.Path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nobody reads: refused at once instead of waiting for a reader.
  EXPECT_EQ(Run({"get", server_.Url("/utf16"), "-o", fifo}), 1);
  EXPECT_NE(err_.str().find("Cannot write " + fifo), std::string::npos) << err_.str();
  auto reader = std::async(std::launch::async, [&] {
    std::ifstream in(fifo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  });
  // The reader opens the FIFO in its own time; until it does, the write is refused.
  int code = 1;
  // Up to 500 tries 10 ms apart, about 5 seconds, for the reader thread to open its end.
  for (int i = 0; i < 500 && code != 0; ++i) {
    code = Run({"get", server_.Url("/utf16"), "-o", fifo});
    if (code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(code, 0) << err_.str();
  EXPECT_EQ(reader.get(), "H\0i\0\xE4\0"s);
  struct stat info {};
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  EXPECT_EQ(Run({"get", server_.Url("/utf16"), "-o", "/dev/null"}), 0) << err_.str();
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(HttpCommandTest, PostsFieldsAsTheReportPostEncodesThem) {
  // The umlaut, ampersand, percent sign and plus all need escaping in a form body, so a wrong
  // encoding changes the stored text.
  const std::string report = "Bericht mit Umlaut \u00E4 & 100% +";
  EXPECT_EQ(
      Run({"post", server_.Url("/kr32/testresults.asp"), "testresult=" + report, "computername=PC1",
           "signatur=" + server::ServerApp::Signature(report, "VlmST-01")}),
      0);
  EXPECT_EQ(out_.str(), "OK 1");
  EXPECT_EQ(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1)), report);
}

TEST_F(HttpCommandTest, RefusesIncompleteCommands) {
  // No verb, no URL, an unknown verb, an extra argument, -o without a value, and -o given twice.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"get"},
                                             {"put", "http://x/"},
                                             {"get", "http://x/", "extra"},
                                             {"get", "http://x/", "-o"},
                                             {"get", "-o", "a", "-o", "b", "http://x/"}}) {
    EXPECT_EQ(Run(arguments), 1);
    // rfind from position 0 checks that the usage text opens the error stream.
    EXPECT_EQ(err_.str().rfind("Usage: http", 0), 0u);
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace velmora
