#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LocalServer.h"
#include "ServerApp.h"
#include "codec/CodePage.h"
#include "codec/Ed25519.h"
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
    keys_ = *Ed25519::Generate();
    std::ofstream(folder_.Path() + "/server.key") << keys_.privateKeyHex << "\n";
    ServerApp::Options options;
    options.dataFolder = folder_.Path() + "/data";
    options.downloadsFolder = folder_.Path() + "/downloads";
    options.statusFile = folder_.Path() + "/status.txt";
    options.signingKeyFile = folder_.Path() + "/server.key";
    options.speedTestBytes = 100000;
    options.maxFileBytes = 1u << 20;
    options.maxStoreBytes = 1u << 20;
    app_ = std::make_unique<ServerApp>(options);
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

  testing::TempFolder folder_;
  Ed25519::KeyPair keys_;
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
  EXPECT_EQ(client.Get("/kr32/svdata.asp?SVData=x")->status, 400);
}

TEST_F(ServerTest, SignedDownloads) {
  auto client = Client();
  const auto program = client.Get("/downloads/remote.exe");
  ASSERT_EQ(program->status, 200);
  EXPECT_EQ(program->body, "MZ program");
  const auto signature = client.Get("/downloads/remote.exe.sig");
  ASSERT_EQ(signature->status, 200);
  EXPECT_TRUE(Ed25519::Verify(keys_.publicKeyHex, program->body, signature->body));
  EXPECT_FALSE(Ed25519::Verify(keys_.publicKeyHex, "MZ other", signature->body));
  EXPECT_EQ(client.Get("/downloads/remote.exe.sig")->body, signature->body);
  // A new version of the program gets its own signature.
  std::ofstream(folder_.Path() + "/downloads/remote.exe", std::ios::binary) << "MZ new version!";
  const auto renewed = client.Get("/downloads/remote.exe.sig");
  EXPECT_TRUE(Ed25519::Verify(keys_.publicKeyHex, "MZ new version!", renewed->body));
  for (const char* path : {"/downloads/..%2Fstatus.txt", "/downloads/.hidden",
                           "/downloads/none.exe", "/downloads/../status.txt"}) {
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
  for (const auto& entry : fs::directory_iterator(folder_.Path() + "/data")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.starts_with("submissions.db") || entry.path() == StoredFile(1)) << name;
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

}  // namespace
}  // namespace velmora::server
