#include "net/vlmHTTP.h"

#include <gtest/gtest.h>

#include "LocalServer.h"
#include "RawPeer.h"
#include "base/TerminateRequest.h"
#include "base/Utf8Text.h"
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

// A connection that is never made ends at the time-out as a refused one does.
TEST(vlmHTTPTimeOut, AConnectionThatTimesOutIsNoConnection) {
  testing::LoopbackListener full;
  ASSERT_TRUE(full.FillBacklog());
  vlmHTTP http;
  http.SetConnectionTimeOutMS(500);
  std::vector<int32_t> errors;
  http.Events.Error = [&errors](int32_t& number, std::string&) { errors.push_back(number); };
  EXPECT_EQ(http.HTTPGET("http://127.0.0.1:" + std::to_string(full.Port()) + "/"), "");
  EXPECT_EQ(errors, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(http.LastResponseCode(), 0);
}

// A peer that takes the connection and never answers: the idle limit ends the request. The
// clock moves 31 seconds per reading, past the idle limit at the first look.
TEST(vlmHTTPTimeOut, ASilentServerCannotHangTheRequest) {
  const testing::LoopbackListener silent;
  vlmHTTP http;
  auto now = std::chrono::steady_clock::time_point{};
  http.SetClock([&now] { return now += std::chrono::seconds(31); });
  std::vector<std::string> errors;
  http.Events.Error = [&errors](int32_t& number, std::string& description) {
    errors.push_back(std::to_string(number) + " " + description);
  };
  EXPECT_EQ(http.HTTPGET("http://127.0.0.1:" + std::to_string(silent.Port()) + "/"), "");
  EXPECT_EQ(errors, std::vector<std::string>{"2 Failed to open Request. (12002)"});
  EXPECT_EQ(http.LastResponseCode(), 0);
  EXPECT_FALSE(http.Busy());
}

TEST_F(HTTPTest, ChunksAndCancel) {
  http_.SetDownloadEvents(true);
  std::vector<size_t> sizes;
  bool skip = false;
  http_.Events.PackageArrived = [&](std::string_view chunk, bool& doNotAdd) {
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
  http_.Events.PackageArrived = [&](std::string_view chunk, bool&) {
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
  http_.Events.PackageArrived = [](std::string_view, bool&) {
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
  EXPECT_EQ(testing::ReadFile(testing::LocalServer::StoredFile(folder_.Path(), 1)), report);

  EXPECT_NE(http_.HTTPPOST(Url("/kr32/testresults.asp"),
                           std::vector<std::string>{"testresult=x", "signatur=WRONG"}, "",
                           "Content-Type: application/x-www-form-urlencoded\r\n"),
            "OK 2");
  EXPECT_EQ(http_.LastResponseCode(), 400);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::RawPeer;

std::string Head(int status, size_t length, const std::string& extra = "") {
  return "HTTP/1.0 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(length) +
         "\r\n" + extra + "\r\n";
}

// A client whose events are written down as they come.
class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http_.SetDownloadEvents(true);
    http_.Events.Error = [this](int32_t& number, std::string& description) {
      events_.push_back("error " + std::to_string(number) + " " + description);
    };
    http_.Events.PackageArrived = [this](std::string_view chunk, bool&) {
      events_.push_back("chunk " + std::to_string(chunk.size()) + " at " +
                        std::to_string(http_.LastResponseCode()));
    };
  }

  vlmHTTP http_{"VelmoraST - [0001.0000.0000]"};
  std::vector<std::string> events_;
};

// Cut off by the peer, or stalled: the body is what arrived, every byte through the events.
TEST_F(WireTest, ABodyCutShortIsWhatArrived) {
  const std::string part(3000, 'x');
  for (const auto pause : {0ms, 3000ms}) {
    events_.clear();
    RawPeer peer({{Head(200, 5000) + part, pause}});
    http_.SetConnectionTimeOutMS(500);
    EXPECT_EQ(http_.HTTPGET(peer.Url("/")), part);
    EXPECT_EQ(http_.LastResponseCode(), 200);
    EXPECT_FALSE(http_.LastBodyComplete());
    EXPECT_EQ(events_, (std::vector<std::string>{"chunk 1024 at 200", "chunk 1024 at 200",
                                                 "chunk 952 at 200"}));
  }
}

// Past the keep limit the body is read and counted but not kept: no error, every chunk seen,
// and the kept part never ends inside a character.
TEST_F(WireTest, TheKeepLimitKeepsTheStartOfTheBody) {
  const std::string body = std::string(9, 'x') + "\xE4" + std::string(3000, 'y');
  RawPeer peer({{Head(200, body.size()) + body, 0ms}});
  http_.SetKeepLimit(10);
  EXPECT_EQ(http_.HTTPGET(peer.Url("/")), std::string(9, 'x'));
  EXPECT_EQ(http_.LastResponseCode(), 200);
  EXPECT_TRUE(http_.LastBodyComplete());
  EXPECT_EQ(events_, (std::vector<std::string>{"chunk 1025 at 200", "chunk 1024 at 200",
                                               "chunk 962 at 200"}));
}

// A chunk's event carries the chunk as text: ASCII as it came, other bytes as Windows-1252.
TEST_F(WireTest, EachChunkArrivesAsItsText) {
  const std::string body = std::string(1024, 'a') + std::string(1023, 'b') + "\x80" + "c\xFF";
  RawPeer peer({{Head(200, body.size()) + body, 0ms}});
  std::vector<std::string> texts;
  http_.Events.PackageArrived = [&texts](std::string_view chunk, bool&) {
    texts.emplace_back(chunk);
  };
  EXPECT_EQ(http_.HTTPGETBytes(peer.Url("/")), body);
  EXPECT_EQ(texts, (std::vector<std::string>{std::string(1024, 'a'),
                                             std::string(1023, 'b') + "\u20AC", "c\u00FF"}));
}

// A body wanted as bytes comes as it was sent; as text it is the Windows-1252 reading of
// them; handed on as it comes, it is all there whatever the keep limit. The events see the
// same text chunks every time, and the keep limit holds for what is kept.
TEST_F(WireTest, BodiesAsBytesOrAsText) {
  std::string body;
  for (int i = 0; i < 3000; ++i) body += static_cast<char>(i % 256);
  RawPeer peer({{Head(200, body.size()) + body, 0ms}});
  std::vector<std::string> chunks;
  for (size_t at = 0; at < body.size(); at += 1024) {
    chunks.push_back("chunk " + std::to_string(CodePage::AnsiToUtf8(body.substr(at, 1024)).size()) +
                     " at 200");
  }
  EXPECT_EQ(http_.HTTPGETBytes(peer.Url("/")), body);
  EXPECT_EQ(events_, chunks);
  events_.clear();
  EXPECT_EQ(http_.HTTPGET(peer.Url("/")), CodePage::AnsiToUtf8(body));
  EXPECT_EQ(events_, chunks);
  events_.clear();
  http_.SetKeepLimit(200);
  std::string handed;
  http_.HTTPGETInto(peer.Url("/"), [&handed](std::string_view bytes) { handed += bytes; });
  EXPECT_EQ(handed, body);
  EXPECT_EQ(events_, chunks);
  EXPECT_EQ(http_.HTTPGETBytes(peer.Url("/")), body.substr(0, 200));
  EXPECT_EQ(http_.HTTPGET(peer.Url("/")), Utf8Text::LeftBytes(CodePage::AnsiToUtf8(body), 200));
  // Without the events the pieces are libcurl's: the same bytes.
  http_.SetDownloadEvents(false);
  handed.clear();
  http_.HTTPGETInto(peer.Url("/"), [&handed](std::string_view bytes) { handed += bytes; });
  EXPECT_EQ(handed, body);
  EXPECT_EQ(http_.HTTPGETBytes(peer.Url("/")), body.substr(0, 200));
}

// The status and its error first, then the headers, then the body, then the decoding hook.
TEST_F(WireTest, EventsComeInTheirFixedOrder) {
  RawPeer peer(
      {{Head(404, 1500, "Content-Encoding: velmora\r\n"), 20ms}, {std::string(1500, 'y'), 0ms}});
  http_.SetEnumerateResponseHeader(true);
  http_.SetAcceptEncoding("velmora");
  http_.Events.ResponseHeaderRaw = [this](const std::string&, bool&) {
    events_.push_back("headers at " + std::to_string(http_.LastResponseCode()));
  };
  http_.Events.CustomResponseDecoding = [this](std::string& body, const std::string& encoding) {
    events_.push_back("decode " + std::to_string(body.size()) + " " + encoding);
    body = "decoded";
  };
  EXPECT_EQ(http_.HTTPGET(peer.Url("/x")), "decoded");
  EXPECT_EQ(events_, (std::vector<std::string>{"error 4 Invalid HttpQueryInfo result: 404 (0)",
                                               "headers at 404", "chunk 1024 at 404",
                                               "chunk 476 at 404", "decode 1500 velmora"}));
}

// The request line carries the object byte for byte in Windows-1252, and only the caller's
// header lines go out besides the client's own.
TEST_F(WireTest, TheRequestGoesOutAsGiven) {
  RawPeer peer({{Head(200, 2) + "ok", 0ms}});
  http_.HTTPGET(peer.Url("/a b/\u00E4.txt?x=\u00FC"));
  http_.HTTPPOST(peer.Url("/post"), std::vector<std::string>{"a=1"});
  http_.HTTPPOST(peer.Url("/typed"), std::vector<std::string>{"a=1"}, "",
                 "Content-Type: application/x-www-form-urlencoded\r\n");
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET /a b/\xE4.txt?x=\xFC HTTP/1.0");
  for (const auto& request : requests) {
    EXPECT_EQ(request.find("\r\nAccept:"), std::string::npos) << request;
    EXPECT_EQ(request.find("\r\nExpect:"), std::string::npos) << request;
  }
  EXPECT_EQ(requests[1].find("Content-Type"), std::string::npos) << requests[1];
  EXPECT_NE(requests[1].find("\r\n\r\na=1\r\n"), std::string::npos) << requests[1];
  const std::string typed = "\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  EXPECT_NE(requests[2].find(typed), std::string::npos) << requests[2];
  EXPECT_EQ(requests[2].find(typed, requests[2].find(typed) + 1), std::string::npos);
}

// Through a proxy the request line names the whole address; the body of the last 407 arrives
// in chunks like any other.
TEST_F(WireTest, TheLastProxyRefusalIsReadInChunks) {
  RawPeer proxy({{Head(407, 3000, "Proxy-Authenticate: Basic realm=\"x\"\r\n"), 0ms},
                 {std::string(3000, 'p'), 0ms}});
  http_.SetProxyServer("127.0.0.1:" + std::to_string(proxy.Port()));
  http_.Events.ProxyLogIn = [](std::string& user, std::string& password, bool& cancel) {
    user = "hotline";
    password = "falsch";
    cancel = true;
  };
  EXPECT_EQ(http_.HTTPGET("http://service.velmora.de:8080/kr32/post.asp").size(), 3000u);
  EXPECT_EQ(events_, (std::vector<std::string>{
                         "error 3 You have specified 3 times the wrong User and Password for "
                         "the proxy authentication.",
                         "chunk 1024 at 407", "chunk 1024 at 407", "chunk 952 at 407"}));
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
            "GET http://service.velmora.de:8080/kr32/post.asp HTTP/1.0");
}

// A surrogate pair split between two chunks is one character.
TEST_F(WireTest, SurrogatePairsSurviveTheChunkBorder) {
  std::string body;
  for (int i = 0; i < 511; ++i) body += "A\0"s;
  body += "\x3D\xD8\x00\xDE"s + "B\0"s;  // U+1F600, then B
  RawPeer peer({{Head(200, body.size()) + body, 0ms}});
  http_.SetIsUnicode(vlmHTTP::kUtf16);
  EXPECT_EQ(http_.HTTPGET(peer.Url("/")), std::string(511, 'A') + "\U0001F600B");
}

// A peer that sends a chunk now and then is never idle, but no request lasts longer than its
// limit; nor does a body grow past its limit. Both end the read with what came and error 2.
// The clock moves 25 seconds per chunk that arrives, less than the idle limit.
TEST_F(WireTest, LimitsEndTheReadWithWhatCame) {
  std::vector<RawPeer::Step> trickle = {{Head(200, 40 * 1024), 0ms}};
  for (int i = 0; i < 40; ++i) trickle.push_back({std::string(1024, 't'), 10ms});
  RawPeer slow(trickle);
  auto now = std::chrono::steady_clock::time_point{};
  http_.SetClock([&now] { return now; });
  http_.Events.PackageArrived = [&now](std::string_view, bool&) { now += 25s; };
  const std::string trickled = http_.HTTPGET(slow.Url("/"));
  // The limit is looked at between reads: a read may have brought a chunk or two more.
  EXPECT_GE(trickled.size(), 24u * 1024);
  EXPECT_LT(trickled.size(), 40u * 1024);
  EXPECT_EQ(trickled, std::string(trickled.size(), 't'));
  EXPECT_EQ(events_, std::vector<std::string>{"error 2 Failed to open Request. (110)"});

  // Time that is up before the connection is made: no connection, and a time-out.
  events_.clear();
  RawPeer tooLate({{"", 50ms}, {Head(200, 2) + "ok", 0ms}});
  http_.SetClock([&now] { return now += 20s; });
  http_.SetLimits(std::chrono::seconds(15), vlmHTTP::kDefaultMaxBodyBytes);
  EXPECT_EQ(http_.HTTPGET(tooLate.Url("/")), "");
  EXPECT_EQ(events_, (std::vector<std::string>{"error 0 Internet Connection not available (0)",
                                               "error 1 Internet Connection not available"}));
  EXPECT_TRUE(http_.LastConnectTimedOut());

  events_.clear();
  http_.SetClock({});
  http_.Events.PackageArrived = [this](std::string_view chunk, bool&) {
    events_.push_back("chunk " + std::to_string(chunk.size()) + " at " +
                      std::to_string(http_.LastResponseCode()));
  };
  RawPeer large({{Head(200, 5000) + std::string(5000, 'l'), 0ms}});
  http_.SetLimits(std::chrono::seconds(600), 2000);
  EXPECT_EQ(http_.HTTPGET(large.Url("/")), std::string(2000, 'l'));
  EXPECT_EQ(events_, (std::vector<std::string>{"chunk 1024 at 200", "chunk 976 at 200",
                                               "error 2 Failed to open Request. (27)"}));
}

}  // namespace
}  // namespace velmora
