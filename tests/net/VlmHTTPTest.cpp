#include "net/vlmHTTP.h"

#include <gtest/gtest.h>

#include "LocalServer.h"
#include "base/TerminateRequest.h"
#include "codec/CodePage.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class HTTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http_.Events.Error = [this](int32_t& number, std::string& description) {
      errors_.push_back(std::to_string(number) + " " + description);
    };
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  testing::TempFolder folder_;
  testing::LocalServer server_{testing::LocalServer::OptionsIn(folder_.Path())};
  const int port_ = server_.Port();
  vlmHTTP http_{"VelmoraST - [0001.0000.0000]"};
  std::vector<std::string> errors_;
};

TEST(vlmHTTPParts, SplitsURLs) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* object;
  } cases[] = {
      {"http://host:8080/a/b?x=1", "host", 8080, "a/b?x=1"},
      {"http://host:/x", "host", 80, "x"},
      {"http://host", "host", 80, ""},
      {"https://host/secure", "host", 80, "secure"},
      {"https://host:8443/", "host", 8443, ""},
      {"host/x", "", 80, ""},
      {"http://h:99999/", "h", 80, ""},
  };
  for (const auto& c : cases) {
    const auto target = vlmHTTP::SplitURL(c.url);
    EXPECT_EQ(target.host, c.host) << c.url;
    EXPECT_EQ(target.port, c.port) << c.url;
    EXPECT_EQ(target.object, c.object) << c.url;
  }
}

TEST(vlmHTTPParts, EncodesFormData) {
  vlmHTTP http;
  const struct {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"a b+c%", "a+b%2Bc%25"}, {"\u00E4", "%E4"},      {"-._~*", "%2D%2E%5F%7E%2A"},
      {"\u20AC5", "%805"},      {"\u65E5x", "\u65E5x"}, {"AZaz09", "AZaz09"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(http.EncodeURL(text), c.encoded) << c.text;
    EXPECT_EQ(text, c.encoded);
  }
  EXPECT_EQ(http.FieldsToString({"a=1", "b=x y"}), "a=1&b=x+y\r\n");
  EXPECT_EQ(http.FieldsToString({"flag"}), "flag=\r\n");
  EXPECT_EQ(http.FieldsToString({"n=a=b"}), "n=a%3Db\r\n");
  http.SetUseCustomEncoding(true);
  http.Events.CustomEncode = [](std::string& text) { text = "[" + text + "]"; };
  std::string text = "a b";
  EXPECT_EQ(http.EncodeURL(text), "[a b]");
}

TEST_F(HTTPTest, GetSpeaksHttp10AndSendsTheHeaderLines) {
  http_.SetAcceptEncoding("identity");
  EXPECT_EQ(http_.HTTPGET(Url("/echo"), "", "X-Velmora: yes\r\n"),
            "HTTP/1.0|VelmoraST - [0001.0000.0000]|yes|identity");
  EXPECT_EQ(http_.LastResponseCode(), 200);
  EXPECT_EQ(http_.LastURL(), Url("/echo"));
  EXPECT_FALSE(http_.Busy());
  http_.SetAcceptEncoding("");
  EXPECT_EQ(http_.AcceptEncoding(), "");
  EXPECT_EQ(http_.HTTPGET("https://127.0.0.1:" + std::to_string(port_) + "/kr32/post.asp"),
            "ERROR : No Request");
  EXPECT_EQ(http_.HTTPGET(Url("/kr32/post.asp?onlinetest=onlinetest")),
            "<condition>ok</condition>");
  EXPECT_EQ(http_.HTTPGET(Url("/"), "", "", "HEAD"), "");
  EXPECT_EQ(http_.LastResponseCode(), 200);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(HTTPTest, ErrorAnswersStillGiveTheirBody) {
  EXPECT_EQ(http_.HTTPGET(Url("/missing")), "gone");
  EXPECT_EQ(http_.LastResponseCode(), 404);
  EXPECT_EQ(errors_, (std::vector<std::string>{"4 Invalid HttpQueryInfo result: 404 (0)"}));
}

TEST_F(HTTPTest, NoServerNoConnection) {
  server_.Stop();
  EXPECT_EQ(http_.HTTPGET(Url("/")), "");
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].rfind("0 Internet Connection not available (", 0), 0u);
  EXPECT_EQ(errors_[1], "1 Internet Connection not available");
  EXPECT_EQ(http_.LastResponseCode(), 0);
}

// A peer that takes the connection and never answers: the idle limit ends the request.
TEST(vlmHTTPTimeOut, ASilentServerCannotHangTheRequest) {
  const testing::LoopbackListener silent;
  vlmHTTP http;
  http.SetConnectionTimeOutMS(1000);
  std::vector<int32_t> errors;
  http.Events.Error = [&errors](int32_t& number, std::string&) { errors.push_back(number); };
  EXPECT_EQ(http.HTTPGET("http://127.0.0.1:" + std::to_string(silent.Port()) + "/"), "");
  EXPECT_EQ(errors, std::vector<int32_t>{2});
  EXPECT_EQ(http.LastResponseCode(), 0);
  EXPECT_FALSE(http.Busy());
}

TEST_F(HTTPTest, ChunksAndCancel) {
  http_.SetDownloadEvents(true);
  std::vector<size_t> sizes;
  bool skip = false;
  http_.Events.PackageArrived = [&](const std::string& chunk, bool& doNotAdd) {
    sizes.push_back(chunk.size());
    doNotAdd = skip;
  };
  EXPECT_EQ(http_.HTTPGET(Url("/DownloadSpeedTest.txt")).size(), 100000u);
  EXPECT_EQ(sizes.size(), 98u);
  EXPECT_EQ(sizes.front(), 1024u);
  EXPECT_EQ(sizes.back(), 100000u % 1024);

  skip = true;
  EXPECT_EQ(http_.HTTPGET(Url("/DownloadSpeedTest.txt")), "");

  skip = false;
  sizes.clear();
  http_.Events.PackageArrived = [&](const std::string& chunk, bool&) {
    sizes.push_back(chunk.size());
    http_.Cancel();
  };
  EXPECT_EQ(http_.HTTPGET(Url("/DownloadSpeedTest.txt")).size(), 1024u);
  EXPECT_EQ(sizes.size(), 1u);
  EXPECT_TRUE(errors_.empty());
}

// A handler that asks the program to end is heard by the caller, and the client stays usable.
TEST_F(HTTPTest, ATerminationRequestFromAHandlerReachesTheCaller) {
  http_.SetDownloadEvents(true);
  http_.Events.PackageArrived = [](const std::string&, bool&) {
    throw TerminateRequest("VelmoraST.frmReport");
  };
  EXPECT_THROW(http_.HTTPGET(Url("/DownloadSpeedTest.txt")), TerminateRequest);
  EXPECT_FALSE(http_.Busy());
  http_.Events.PackageArrived = nullptr;
  EXPECT_EQ(http_.HTTPGET(Url("/kr32/post.asp?onlinetest=onlinetest")),
            "<condition>ok</condition>");
}

TEST_F(HTTPTest, TextModes) {
  http_.SetIsUnicode(vlmHTTP::kDetect);
  EXPECT_EQ(http_.HTTPGET(Url("/utf16")), "Hi\u00E4");
  EXPECT_EQ(http_.HTTPGET(Url("/echo")).substr(0, 8), "HTTP/1.0");
  http_.SetIsUnicode(vlmHTTP::kBytes);
  EXPECT_EQ(http_.HTTPGET(Url("/utf16")), CodePage::AnsiToUtf8("H\0i\0\xE4\0"s));
}

TEST_F(HTTPTest, HeaderEnumeration) {
  http_.SetEnumerateResponseHeader(true);
  std::string raw;
  std::vector<std::pair<std::string, std::string>> values;
  http_.Events.ResponseHeaderRaw = [&](const std::string& text, bool&) { raw = text; };
  http_.Events.ResponseHeaderValueEnumeration = [&](const std::string& name,
                                                    const std::string& value,
                                                    bool&) { values.emplace_back(name, value); };
  http_.HTTPGET(Url("/echo"));
  EXPECT_EQ(raw.rfind("HTTP/1.", 0), 0u);
  EXPECT_NE(std::find(values.begin(), values.end(), std::make_pair("X-Answer"s, "42"s)),
            values.end());
}

TEST_F(HTTPTest, FormPostsReachTheServerAsSent) {
  const std::string report = "Velmora Report\r\nPC : B\u00DCRO\r\n";
  const std::string answer =
      http_.HTTPPOST(Url("/kr32/testresults.asp"),
                     std::vector<std::string>{
                         "testresult=" + report, "computername=BUERO-PC", "kdnrkr=1", "kdnrsv=2",
                         "signatur=" + server::ServerApp::Signature(report, "VlmST-01")},
                     "", "Content-Type: application/x-www-form-urlencoded\r\n");
  EXPECT_EQ(answer, "OK 1");
  EXPECT_EQ(testing::ReadFile(folder_.Path() + "/data/1-report.txt"), report);

  EXPECT_NE(http_.HTTPPOST(Url("/kr32/testresults.asp"),
                           std::vector<std::string>{"testresult=x", "signatur=WRONG"}, "",
                           "Content-Type: application/x-www-form-urlencoded\r\n"),
            "OK 2");
  EXPECT_EQ(http_.LastResponseCode(), 400);
}

}  // namespace
}  // namespace velmora
