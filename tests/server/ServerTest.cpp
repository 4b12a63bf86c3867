#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "LocalServer.h"
#include "ServerApp.h"
#include "codec/CodePage.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeURL.h"
#include "codec/vlmCompZlib.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The server on an ephemeral port of 127.0.0.1, for the length of one test.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.Path() + "/downloads");
    std::ofstream(folder_.Path() + "/downloads/remote.exe", std::ios::binary) << "MZ program";
    std::ofstream(folder_.Path() + "/status.txt") << "Server OK\r\nWartung am Montag";
    options_.dataFolder = folder_.Path() + "/data";
    options_.downloadsFolder = folder_.Path() + "/downloads";
    options_.statusFile = folder_.Path() + "/status.txt";
    options_.speedTestBytes = 100000;
    options_.maxFileBytes = 1u << 20;
    options_.maxStoreBytes = 1u << 20;
    Restart();
  }

  // The server again, with the options as they are now.
  void Restart() {
    if (app_) app_->Stop();
    app_.reset();
    app_ = std::make_unique<ServerApp>(options_);
    port_ = app_->Listen("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
  }

  void TearDown() override {
    if (app_) app_->Stop();
  }

  // Sends paths as given: the tool's client has already encoded them.
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    return client;
  }

  // A form as the tool's client encodes it: Windows-1252, its escapes, CR LF at the end.
  static std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
      if (!body.empty()) body += '&';
      body += name + "=" + vlmCodeURL().EnCodeB2S(CodePage::Utf8ToAnsi(value));
    }
    return body + "\r\n";
  }

  httplib::Result Post(const std::string& body) {
    return Client().Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
  }

  std::string StoredFile(int64_t number) {
    return testing::LocalServer::StoredFile(folder_.Path(), number);
  }

  int64_t StoredCount() {
    sqlite3* db = nullptr;
    sqlite3_open((folder_.Path() + "/data/submissions.db").c_str(), &db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM submissions", -1, &query, nullptr);
    sqlite3_step(query);
    const int64_t count = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    sqlite3_close(db);
    return count;
  }

  // Sends the bytes on a connection of its own and returns all that comes back until the
  // server closes it (at most 10 s); `closed` tells whether it did.
  std::string Raw(const std::string& bytes, bool* closed = nullptr) const {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::string answer;
    bool ended = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      pollfd wait{fd, POLLIN, 0};
      char buffer[4096];
      while (poll(&wait, 1, 10000) > 0) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
          ended = true;
          break;
        }
        answer.append(buffer, static_cast<size_t>(got));
      }
    }
    close(fd);
    if (closed) *closed = ended;
    return answer;
  }

  std::string ReportForm(const std::string& report,
                         std::vector<std::pair<std::string, std::string>> more = {}) {
    more.insert(more.begin(),
                {{"testresult", report}, {"signatur", ServerApp::Signature(report, "VlmST-01")}});
    return Form(more);
  }

  testing::TempFolder folder_;
  ServerApp::Options options_;
  std::unique_ptr<ServerApp> app_;
  int port_ = 0;
};

TEST_F(ServerTest, OnlineTestAndPlainPages) {
  auto client = Client();
  EXPECT_EQ(client.Get("/kr32/post.asp")->body, "ERROR : No Request");
  EXPECT_EQ(client.Get("/kr32/post.asp?onlinetest=onlinetest")->body, "<condition>ok</condition>");
  EXPECT_EQ(client.Get("/")->status, 200);
  EXPECT_EQ(client.Head("/")->status, 200);
  EXPECT_EQ(client.Get("/DownloadSpeedTest.txt")->body.size(), 100000u);
  EXPECT_EQ(client.Get("/downloads/SVData.txt")->body, "Server OK\r\nWartung am Montag");
  EXPECT_EQ(client.Get("/nothing")->status, 404);

  // The client adds a few lines of its own.
  httplib::Headers lines;
  for (int i = 0; i < 90; ++i) lines.emplace("X-Line-" + std::to_string(i), "1");
  EXPECT_EQ(client.Get("/", lines)->status, 200);
  for (int i = 90; i < 101; ++i) lines.emplace("X-Line-" + std::to_string(i), "1");
  EXPECT_EQ(client.Get("/", lines)->status, 431);
}

TEST_F(ServerTest, DefaultDataPathsPerCustomer) {
  auto client = Client();
  const std::string path = vlmCodeURL().EnCodeB2S(CodePage::Utf8ToAnsi("\\\\SERVER\\Daten Ä"));
  EXPECT_EQ(client.Get(("/kr32/svdata.asp?SVData=" + path + "&CustomerID=4711").c_str())->body, "");
  EXPECT_EQ(
      client.Get(("/kr32/svdata.asp?SVData=" + path + "&CustomerID=4711&SetThis=1").c_str())->body,
      CodePage::Utf8ToAnsi("\\\\SERVER\\Daten Ä"));
  EXPECT_EQ(client.Get("/kr32/svdata.asp?SVData=x&CustomerID=4711")->body,
            CodePage::Utf8ToAnsi("\\\\SERVER\\Daten Ä"));
  EXPECT_EQ(client.Get("/kr32/svdata.asp?SVData=x&CustomerID=9999")->body, "");
}

// A stored path is a Windows path of a customer number: a store beyond the limits or of text
// that is no Windows-1252 text is refused. A lookup answers the stored path or nothing, never
// an error text, since the tool writes its answer into the customer's data path.
TEST_F(ServerTest, DataPathsAreBoundedText) {
  auto client = Client();
  const std::string customer64(64, '7');
  const std::string path260 = "C:\\" + std::string(257, 'a');
  const struct {
    std::string query;
    int status;
  } stores[] = {
      {"CustomerID=" + customer64 + "&SVData=" + path260, 200},
      {"CustomerID=" + customer64 + "8&SVData=C:\\x", 400},
      {"CustomerID=4711&SVData=" + path260 + "a", 400},
      {"CustomerID=4711&SVData=C:%00x", 400},
      {"CustomerID=4711&SVData=C:%09x", 400},
      {"CustomerID=4711&SVData=C:%7Fx", 400},
      {"CustomerID=4711&SVData=C:%81x", 400},
      {"CustomerID=4711&SVData=C:%9Dx", 400},
      {"CustomerID=47%0011&SVData=C:x", 400},
      {"CustomerID=&SVData=C:x", 400},
      {"CustomerID=4711", 400},
      {"SVData=C:x", 400},
      {"CustomerID=4711&SVData=C:%80%FF", 200},
  };
  for (const auto& store : stores) {
    const auto answer = client.Get(("/kr32/svdata.asp?SetThis=1&" + store.query).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, store.status) << store.query;
  }
  EXPECT_EQ(client.Get(("/kr32/svdata.asp?CustomerID=" + customer64).c_str())->body, path260);
  EXPECT_EQ(client.Get("/kr32/svdata.asp?CustomerID=4711")->body, "C:\x80\xFF");
  for (const std::string& lookup : std::vector<std::string>{
           "CustomerID=" + customer64 + "8", "SVData=C:x", "CustomerID=47%0011", ""}) {
    const auto answer = client.Get(("/kr32/svdata.asp?" + lookup).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << lookup;
    EXPECT_EQ(answer->body, "") << lookup;
  }
}

// A lookup that the index cannot answer answers nothing, never an error text.
TEST_F(ServerTest, ALookupThatFailsAnswersNothing) {
  auto client = Client();
  ASSERT_EQ(client.Get("/kr32/svdata.asp?SetThis=1&CustomerID=4711&SVData=C:x")->status, 200);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.Path() + "/data/submissions.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE svdata", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const auto answer = client.Get("/kr32/svdata.asp?CustomerID=4711");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "");
}

// Stored paths count against the store's size and the address's quota.
TEST_F(ServerTest, DataPathsCountAgainstTheLimits) {
  options_.maxStoreBytes = 1000;
  options_.addressBytesPerHour = 600;
  Restart();
  // A client each time: a restart takes another port.
  const auto store = [&](int customer, size_t length) {
    const auto answer =
        Client().Get(("/kr32/svdata.asp?SetThis=1&CustomerID=" + std::to_string(customer) +
                      "&SVData=" + std::string(length, 'p'))
                         .c_str());
    return answer ? answer->status : 0;
  };
  EXPECT_EQ(store(1, 250), 200);
  EXPECT_EQ(store(2, 250), 200);
  EXPECT_EQ(store(3, 250), 429);  // past the address's 600 bytes
  options_.addressBytesPerHour = 1u << 20;
  Restart();
  EXPECT_EQ(store(3, 250), 200);
  EXPECT_EQ(store(4, 250), 507);  // past the store's 1000 bytes
  // A path replaced by a shorter one gives its room back.
  EXPECT_EQ(store(1, 10), 200);
  EXPECT_EQ(store(4, 200), 200);
}

// Programs and their signatures are plain files of the downloads folder; nothing outside it.
TEST_F(ServerTest, Downloads) {
  std::ofstream(folder_.Path() + "/downloads/remote.exe.sig", std::ios::binary) << "signed";
  auto client = Client();
  const auto program = client.Get("/downloads/remote.exe");
  ASSERT_EQ(program->status, 200);
  EXPECT_EQ(program->body, "MZ program");
  EXPECT_EQ(client.Get("/downloads/remote.exe.sig")->body, "signed");
  for (const char* path :
       {"/downloads/..%2Fstatus.txt", "/downloads/.hidden", "/downloads/none.exe",
        "/downloads/none.exe.sig", "/downloads/../status.txt"}) {
    EXPECT_NE(client.Get(path)->status, 200) << path;
  }
}

TEST_F(ServerTest, ReportPostsAreCheckedAndStored) {
  const std::string report = "Velmora Report\r\nPC : BÜRO\r\n";
  const auto answer = Post(Form({{"testresult", report},
                                 {"computername", "BUERO-PC"},
                                 {"kdnrkr", "12345"},
                                 {"kdnrsv", "678"},
                                 {"signatur", ServerApp::Signature(report, "VlmST-01")}}));
  ASSERT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "OK 1");
  EXPECT_EQ(testing::ReadFile(StoredFile(1)), report);

  const auto forged = Post(Form({{"testresult", report + "x"},
                                 {"computername", "BUERO-PC"},
                                 {"signatur", ServerApp::Signature(report, "VlmST-01")}}));
  EXPECT_EQ(forged->status, 400);
  EXPECT_EQ(forged->body, "ERROR : signature mismatch");
  EXPECT_EQ(Post("testresult=%ZZ&signatur=x")->status, 400);
  EXPECT_EQ(StoredCount(), 1);

  // An empty report is signed by the key alone.
  EXPECT_EQ(
      Post(Form({{"testresult", ""}, {"signatur", ServerApp::Signature("", "VlmST-01")}}))->body,
      "OK 2");
}

TEST_F(ServerTest, FilePostsAreDecodedByTheirTags) {
  Bytes bitmap = "BM"s + std::string(5000, '\x7F') + "\x00\x01\x02"s;
  Bytes packed = bitmap;
  vlmCompZlib().CompressBA(packed, 0);
  const std::string encoded = vlmCodeBase64().EnCodeB2S(packed);
  const auto answer = Post(Form({{"computername", "BUERO-PC"},
                                 {"kdnrkr", ""},
                                 {"kdnrsv", ""},
                                 {"signatur", ServerApp::Signature("", "VlmST-01")},
                                 {"testresult", encoded},
                                 {"filename", "{MIME-image-bmp}{B64}{ZLIB}vlmScreen.bmp"}}));
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(answer->body, "OK 1");
  EXPECT_EQ(testing::ReadFile(StoredFile(1)), bitmap);
  EXPECT_TRUE(StoredFile(1).ends_with("-vlmScreen.bmp"));

  const auto plain = Post(Form({{"signatur", ServerApp::Signature("", "VlmST-01")},
                                {"testresult", "installer data"},
                                {"filename", "{MIME-text-plain}../../etc/passwd"}}));
  ASSERT_EQ(plain->status, 200);
  EXPECT_TRUE(StoredFile(2).ends_with("-_._.._etc_passwd"));
  EXPECT_TRUE(fs::exists(StoredFile(2)));

  const auto broken = Post(Form({{"signatur", ServerApp::Signature("", "VlmST-01")},
                                 {"testresult", "not zlib data at all"},
                                 {"filename", "{ZLIB}x.bin"}}));
  EXPECT_EQ(broken->status, 400);
  const auto unsigned_ =
      Post(Form({{"signatur", "0123"}, {"testresult", "x"}, {"filename", "x.txt"}}));
  EXPECT_EQ(unsigned_->status, 400);
  EXPECT_EQ(StoredCount(), 2);
}

// A screenshot post larger than what the server keeps in memory: its file field waits on the
// disk until the name field after it says how to decode it. Nothing of the waiting is left in
// the data folder.
TEST_F(ServerTest, LargeFilePostsWaitOnTheDisk) {
  Bytes bitmap = "BM"s;
  for (uint32_t i = 0; i < 400000; ++i) bitmap += static_cast<char>(i * 7919 % 251);
  const std::string body = Form({{"signatur", ServerApp::Signature("", "VlmST-01")},
                                 {"testresult", vlmCodeBase64().EnCodeB2S(bitmap)},
                                 {"filename", "{MIME-image-bmp}{B64}vlmScreen.bmp"}});
  const auto answer = Post(body);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(testing::ReadFile(StoredFile(1)), bitmap);
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path() + "/data")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(entry.is_directory() || name.starts_with("submissions.db") ||
                name.starts_with(".") || name == "speedtest" || entry.path() == StoredFile(1))
        << name;
  }
}

// A small post that would inflate past the file limit is refused before it is inflated; a
// store that is full says so.
TEST_F(ServerTest, LimitsOfFilesAndOfTheStore) {
  Bytes zeros(2u << 20, '\0');
  vlmCompZlib().CompressBA(zeros, 0);
  ASSERT_LT(zeros.size(), 10000u);
  const std::string signature = ServerApp::Signature("", "VlmST-01");
  const auto bomb = Post(Form({{"signatur", signature},
                               {"testresult", vlmCodeBase64().EnCodeB2S(zeros)},
                               {"filename", "{B64}{ZLIB}zeros.bin"}}));
  EXPECT_EQ(bomb->status, 413);
  // Far past the 8 KiB that some server libraries allow a form.
  const std::string part(300000, 'r');
  for (int i = 1; i <= 4; ++i) {
    const auto stored =
        Post(Form({{"testresult", part}, {"signatur", ServerApp::Signature(part, "VlmST-01")}}));
    EXPECT_EQ(stored->body, i < 4 ? "OK " + std::to_string(i) : "ERROR : the store is full");
    if (i == 4) {
      EXPECT_EQ(stored->status, 507);
    }
  }
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(testing::ReadFile(StoredFile(3)), part);
}

// Only the post takes a body: any other address refuses one at once, and a chunked one loses
// its connection. Requests without a body, or with an empty one, pass.
TEST_F(ServerTest, AddressesWithoutABodyRefuseOne) {
  auto client = Client();
  for (const char* path : {"/x", "/kr32/post.asp", "/downloads/remote.exe"}) {
    const auto refused = client.Post(path, std::string(100000, 'b'), "text/plain");
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 413) << path;
    EXPECT_EQ(refused->body, "ERROR : this address takes no body") << path;
  }
  const auto empty =
      Raw("GET /kr32/post.asp?onlinetest=onlinetest HTTP/1.0\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(empty.starts_with("HTTP/1.1 200")) << empty;
  EXPECT_TRUE(empty.ends_with("<condition>ok</condition>")) << empty;
  bool closed = false;
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
  std::string chunked = "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 8; ++i) chunked += chunk;
  const auto cut = Raw(chunked, &closed);
  EXPECT_TRUE(cut.starts_with("HTTP/1.1 413")) << cut.substr(0, 200);
  EXPECT_TRUE(closed);
  // Two lengths that differ are refused; the same one twice is one length.
  const std::string post =
      "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
      "application/x-www-form-urlencoded\r\n";
  const auto twice = Raw(post + "Content-Length: 5\r\nContent-Length: 50\r\n\r\nsignatur=x");
  EXPECT_TRUE(twice.starts_with("HTTP/1.1 400")) << twice.substr(0, 200);
  const auto same = Raw(post + "Content-Length: 5\r\ncontent-length: 5\r\n\r\nab=cd");
  EXPECT_TRUE(same.starts_with("HTTP/1.1 400")) << same.substr(0, 200);
  EXPECT_EQ(same.find("conflicting"), std::string::npos) << same.substr(0, 300);
}

// A post carries the fields of a report or file post, each once and within its limit; the
// answer names the field that is wrong. Nothing of a refused post is stored.
TEST_F(ServerTest, PostsCarryTheirFieldsAndNoMore) {
  options_.maxStoreBytes = 16u << 20;
  Restart();
  const std::string report = "Bericht";
  const struct {
    std::string body;
    int status;
    std::string answer;
  } cases[] = {
      {ReportForm(report,
                  {{"computername", std::string(255, 'c')}, {"kdnrkr", std::string(64, '1')}}),
       200, "OK 1"},
      {ReportForm(report, {{"computername", std::string(256, 'c')}}), 400,
       "ERROR : computername is too long"},
      {ReportForm(report, {{"kdnrsv", std::string(65, '2')}}), 400, "ERROR : kdnrsv is too long"},
      {ReportForm(report, {{"filename", std::string(256, 'f')}}), 400,
       "ERROR : filename is too long"},
      {ReportForm(report, {{"extra", "1"}}), 400, "ERROR : unknown form field"},
      {ReportForm(report, {{"kdnrkr", "1"}, {"kdnrkr", "2"}}), 400,
       "ERROR : the form field kdnrkr is repeated"},
      {Form({{"testresult", report}, {"signatur", "0123"}}), 400,
       "ERROR : signatur is no MD5 digest"},
      {Form({{"testresult", report}, {"signatur", std::string(32, 'x')}}), 400,
       "ERROR : signatur is no MD5 digest"},
      {ReportForm(std::string((4u << 20) + 1, 'r')), 413, "ERROR : testresult is too large"},
      {ReportForm(std::string(4u << 20, 'r')), 200, "OK 2"},
  };
  for (const auto& c : cases) {
    const auto answer = Post(c.body);
    ASSERT_TRUE(answer) << c.answer;
    EXPECT_EQ(answer->status, c.status) << c.answer;
    EXPECT_EQ(answer->body, c.answer);
  }
  EXPECT_EQ(StoredCount(), 2);
}

// What one address may store per hour: past it, 429 and nothing stored.
TEST_F(ServerTest, AnAddressStoresItsHoursWorth) {
  options_.addressBytesPerHour = 1000;
  Restart();
  const std::string report(900, 'r');
  EXPECT_EQ(Post(ReportForm(report))->body, "OK 1");
  const auto refused = Post(ReportForm(report));
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->body, "ERROR : too much data from this address, please try again later");
  EXPECT_EQ(StoredCount(), 1);
}

// A screenshot post goes through while other clients hold all the memory that request data
// may take: its text waits on the disk instead.
TEST_F(ServerTest, AScreenshotPassesWhileOthersHoldTheMemory) {
  options_.memoryBytes = 64u << 10;
  options_.maxFileBytes = 8u << 20;
  options_.maxStoreBytes = 64u << 20;
  Restart();
  std::vector<int> holders;
  for (int i = 0; i < 2; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string part =
        "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\n"
        "Content-Length: 10000000\r\n\r\ntestresult=" +
        std::string(200000, 'h');
    ASSERT_EQ(send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
    holders.push_back(fd);
  }
  // Noise hardly compresses: the post carries some 6.7 MB of text.
  std::mt19937 noise(5);
  Bytes bitmap = "BM"s;
  for (uint32_t i = 0; i < 5000000; ++i) bitmap += static_cast<char>(noise());
  Bytes packed = bitmap;
  vlmCompZlib().CompressBA(packed, 0);
  const auto answer = Post(Form({{"signatur", ServerApp::Signature("", "VlmST-01")},
                                 {"testresult", vlmCodeBase64().EnCodeB2S(packed)},
                                 {"filename", "{MIME-image-bmp}{B64}{ZLIB}vlmScreen.bmp"}}));
  for (const int fd : holders) close(fd);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(testing::ReadFile(StoredFile(1)), bitmap);
}

// Posts are answered by workers; when none can take one, the post is told to come again and
// the other pages are served as before.
TEST_F(ServerTest, APostThatFindsNoWorkerIsToldToComeAgain) {
  options_.limits.queued = 0;
  Restart();
  const auto refused = Post(ReportForm("Bericht"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, "ERROR : the server is busy, please try again later");
  EXPECT_EQ(Client().Get("/kr32/post.asp?onlinetest=onlinetest")->body,
            "<condition>ok</condition>");
  EXPECT_EQ(StoredCount(), 0);
}

// An index that another process keeps locked past the wait answers 503 with a short text; what
// the index said goes to the server's log only.
TEST_F(ServerTest, AnIndexThatCannotBeWrittenAnswersBusy) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder_.Path() + "/data/submissions.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string text = "Bericht";
  auto client = Client();
  client.set_read_timeout(30);
  const auto answer = client.Post(
      "/kr32/testresults.asp",
      Form({{"testresult", text}, {"signatur", ServerApp::Signature(text, "VlmST-01")}}),
      "application/x-www-form-urlencoded");
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 503);
  EXPECT_EQ(answer->body, "ERROR : the server cannot answer now, please try again later");
}

}  // namespace
}  // namespace velmora::server
