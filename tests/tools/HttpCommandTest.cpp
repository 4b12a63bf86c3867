#include "tools/HttpCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "LocalServer.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class HttpCommandTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& arguments) {
    out_.str("");
    err_.str("");
    return HttpCommand().Run(arguments, out_, err_);
  }

  testing::TempFolder folder_;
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
  EXPECT_EQ(out_.str(), "H\0i\0\xE4\0"s);
  EXPECT_EQ(Run({"head", server_.Url("/")}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Run({"get", server_.Url("/missing")}), 1);
  EXPECT_EQ(out_.str(), "gone");
  EXPECT_EQ(err_.str(), "Error 4: Invalid HttpQueryInfo result: 404 (0)\n404\n");
}

TEST_F(HttpCommandTest, WritesTheBodyToAFile) {
  const std::string file = folder_.Path() + "/answer.bin";
  EXPECT_EQ(Run({"get", "-o", file, server_.Url("/utf16")}), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(testing::ReadFile(file), "H\0i\0\xE4\0"s);
  EXPECT_EQ(Run({"get", server_.Url("/utf16"), "-o", folder_.Path() + "/answer.bin/x"}), 1);
  EXPECT_NE(err_.str().find("Cannot write "), std::string::npos) << err_.str();
}

TEST_F(HttpCommandTest, PostsFieldsAsTheReportPostEncodesThem) {
  const std::string report = "Bericht mit Umlaut \u00E4 & 100% +";
  EXPECT_EQ(
      Run({"post", server_.Url("/kr32/testresults.asp"), "testresult=" + report, "computername=PC1",
           "signatur=" + server::ServerApp::Signature(report, "VlmST-01")}),
      0);
  EXPECT_EQ(out_.str(), "OK 1");
  EXPECT_EQ(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1)), report);
}

TEST_F(HttpCommandTest, RefusesIncompleteCommands) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"get"},
                                             {"put", "http://x/"},
                                             {"get", "http://x/", "extra"},
                                             {"get", "http://x/", "-o"},
                                             {"get", "-o", "a", "-o", "b", "http://x/"}}) {
    EXPECT_EQ(Run(arguments), 1);
    EXPECT_EQ(err_.str().rfind("Usage: http", 0), 0u);
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace velmora
