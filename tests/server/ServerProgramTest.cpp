#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "base/Trim.h"
#include "codec/DownloadSignature.h"
#include "codec/Ed25519.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmCodeURL.h"
#include "codec/vlmCompZlib.h"
#include "codec/vlmHashMD5API.h"
#include "support/ChildProcess.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

// A socket connected to 127.0.0.1:port from the given local address; -1 when it cannot be.
int ConnectFrom(const char* local, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, local, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// The server program on a free port of 127.0.0.1 for one test, killed at its end.
class RunningServer {
 public:
  explicit RunningServer(const std::string& data, std::vector<std::string> flags = {})
      : port_(testing::LoopbackListener::FreePort()) {
    std::vector<std::string> arguments = {VELMORA_SERVER, "--listen",
                                          "127.0.0.1:" + std::to_string(port_), "--data", data};
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    child_ = fork();
    if (child_ == 0) {
      execv(VELMORA_SERVER, argv.data());
      _exit(127);
    }
    for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~RunningServer() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  int Port() const { return port_; }
  pid_t Pid() const { return child_; }
  // The memory the server holds now, in bytes.
  uint64_t Memory() const { return StatusBytes("VmRSS:"); }
  // The most memory the server has held so far, in bytes.
  uint64_t PeakMemory() const { return StatusBytes("VmHWM:"); }

 private:
  uint64_t StatusBytes(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with(field)) return std::stoull(line.substr(field.size())) * 1024;
    }
    return 0;
  }
  int port_;
  pid_t child_ = -1;
};

// The program as the operator runs it: it serves, and SIGTERM ends it with exit code 0.
TEST(ServerProgram, ServesUntilSigtermAndThenEndsCleanly) {
  testing::TempFolder folder;
  const int port = testing::LoopbackListener::FreePort();
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string data = folder.Path() + "/data";
  const pid_t child = fork();
  if (child == 0) {
    execl(VELMORA_SERVER, VELMORA_SERVER, "--listen", listen.c_str(), "--data", data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_read_timeout(5);
  httplib::Result answer = client.Get("/kr32/post.asp?onlinetest=onlinetest");
  for (int i = 0; i < 200 && !answer; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    answer = client.Get("/kr32/post.asp?onlinetest=onlinetest");
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "<condition>ok</condition>");
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A numeric flag that is no whole number in its range starts no server and names the flag.
TEST(ServerProgram, RefusesNumbersOutOfForm) {
  testing::TempFolder folder;
  const struct {
    const char* flag;
    const char* value;
  } cases[] = {{"--connections", "abc"},     {"--workers", "0"},        {"--workers", "abc"},
               {"--max-file-bytes", "64MB"}, {"--threads", "-1"},       {"--idle-seconds", ""},
               {"--memory-bytes", "1e9"},    {"--spool-bytes", "4 GiB"}};
  for (const auto& c : cases) {
    const std::string output = folder.Path() + "/output";
    testing::ChildProcess::Options options;
    options.output = output;
    testing::ChildProcess server(
        {VELMORA_SERVER, "--listen", "127.0.0.1:0", "--data", folder.Path(), c.flag, c.value},
        options);
    EXPECT_EQ(server.Wait(std::chrono::seconds(10)), 1) << c.flag << " " << c.value;
    std::ifstream text(output);
    const std::string said((std::istreambuf_iterator<char>(text)), {});
    EXPECT_NE(said.find(c.flag), std::string::npos) << said;
    EXPECT_EQ(said.find("listening"), std::string::npos) << said;
  }
}

// A server without a status file says so at its start: the tool asks for it at every start.
TEST(ServerProgram, WarnsOfAMissingStatusFile) {
  testing::TempFolder folder;
  for (const bool named : {false, true}) {
    const int port = testing::LoopbackListener::FreePort();
    const std::string log = folder.Path() + "/server-" + std::to_string(named) + ".log";
    std::vector<std::string> command = {VELMORA_SERVER,
                                        "--listen",
                                        "127.0.0.1:" + std::to_string(port),
                                        "--data",
                                        folder.Path() + "/data",
                                        "--speedtest-bytes",
                                        "10"};
    if (named) command.insert(command.end(), {"--status-file", folder.Path() + "/SVData.txt"});
    testing::ChildProcess::Options options;
    options.output = log;
    testing::ChildProcess server(command, options);
    for (int i = 0;
         i < 400 && testing::ReadFile(log).find("/downloads/SVData.txt") == std::string::npos;
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_NE(testing::ReadFile(log).find("answers 404"), std::string::npos) << named;
  }
}

// Told to stop while clients are half-way through their posts, the server is gone within
// five seconds.
TEST(ServerProgram, StopsSoonWhilePostsAreUnderWay) {
  testing::TempFolder folder;
  testing::ChildProcess::Options options;
  const int port = testing::LoopbackListener::FreePort();
  testing::ChildProcess server({VELMORA_SERVER, "--listen", "127.0.0.1:" + std::to_string(port),
                                "--data", folder.Path() + "/data", "--workers", "1"},
                               options);
  for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(port); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::vector<int> posting;
  for (int i = 0; i < 20; ++i) {
    const int fd = ConnectFrom("127.0.0.1", port);
    ASSERT_GE(fd, 0);
    const std::string head =
        "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 1000000\r\n\r\ntestresult=" +
        std::string(100000, 'a');
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    posting.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
  EXPECT_TRUE(server.Wait(std::chrono::seconds(8)).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(5500));
  for (const int fd : posting) close(fd);
}

// A full disk answers 507 with a short text; the path and the system's words go to the log.
// The data folder is a small file system of the server's own mount namespace.
TEST(ServerProgram, AFullDiskAnswersStoreFull) {
  if (std::system("unshare -m --propagation private true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespace for a small file system";
  }
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  std::filesystem::create_directories(data);
  const int port = testing::LoopbackListener::FreePort();
  testing::ChildProcess::Options options;
  options.output = folder.Path() + "/server.log";
  testing::ChildProcess server(
      {"unshare", "-m", "--propagation", "private", "sh", "-c",
       "mount -t tmpfs -o size=1m tmpfs \"$0\" && exec \"$@\"", data, VELMORA_SERVER, "--listen",
       "127.0.0.1:" + std::to_string(port), "--data", data, "--speedtest-bytes", "10"},
      options);
  for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(port); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  httplib::Client client("127.0.0.1", port);
  client.set_url_encode(false);
  client.set_read_timeout(20);
  for (const size_t size : {std::size_t{200000}, std::size_t{3000000}}) {
    std::string text(size, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
    const std::string body = "testresult=" + text +
                             "&signatur=" + server::ServerApp::Signature(text, "VlmST-01") + "\r\n";
    // Posts that still fit are stored until the disk is full.
    auto answer = client.Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
    for (int i = 0; i < 10 && answer && answer->status == 200; ++i) {
      answer = client.Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
    }
    ASSERT_TRUE(answer) << size;
    EXPECT_EQ(answer->status, 507) << size << ": " << answer->body;
    EXPECT_EQ(answer->body, "ERROR : the store is full") << size;
  }
  const std::string log = testing::ReadFile(folder.Path() + "/server.log");
  EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
}

// The speed-test file is one of the server's unfinished files, never left in /tmp: a start
// after a kill clears what the killed one left.
TEST(ServerProgram, TheSpeedTestFileStaysInTheDataFolder) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  for (int start = 0; start < 2; ++start) {
    RunningServer server(data);
    httplib::Client client("127.0.0.1", server.Port());
    const auto file = client.Get("/DownloadSpeedTest.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body.size(), 8u << 20);
    EXPECT_TRUE(std::filesystem::exists(data + "/.unfinished/sole/speedtest"));
    for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("velmora-speedtest-" +
                                                                std::to_string(server.Pid())));
    }
  }  // each server is killed with SIGKILL
}

// Logins hash with scrypt (16 MiB each); 50 of them, 8 at a time, leave the server's memory
// at most 40 MiB larger than before.
TEST(ServerProgram, LoginsLeaveNoMemoryBehind) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const int hotline = testing::LoopbackListener::FreePort();
  RunningServer server(data, {"--hotline-listen", "127.0.0.1:" + std::to_string(hotline)});
  for (int i = 0; i < 400 && !testing::LoopbackListener::Accepts(hotline); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  const auto login = [hotline](int n) {
    httplib::Client client("127.0.0.1", hotline);
    client.set_read_timeout(30);
    const auto form = client.Get("/hotline/login");
    if (!form) return;
    const std::string cookie = form->get_header_value("Set-Cookie");
    std::smatch token;
    std::regex_search(form->body, token,
                      std::regex(R"re(name="form_token" value="([0-9A-F]+)")re"));
    // Unknown names are hashed as known ones are, and each counts against its own limit.
    client.Post("/hotline/login", {{"Cookie", cookie.substr(0, cookie.find(';'))}},
                "form_token=" + token[1].str() + "&name=niemand" + std::to_string(n) +
                    "&password=falsches-kennwort",
                "application/x-www-form-urlencoded");
  };
  login(0);
  const uint64_t before = server.Memory();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int n = t; n < 50; n += 8) login(n + 1);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(server.Memory(), before + (40ull << 20)) << before;
}

// Told to stop while it still waits for its database (one that never answers), the server
// ends at once.
TEST(ServerProgram, StopsWhileItStillStarts) {
  testing::TempFolder folder;
  testing::LoopbackListener silent;
  testing::ChildProcess server(
      {VELMORA_SERVER, "--listen", "127.0.0.1:0", "--data", folder.Path() + "/data", "--instance",
       "a", "--db", "postgresql://velmora@127.0.0.1:" + std::to_string(silent.Port()) + "/store"},
      {});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(server.Running());
  ASSERT_EQ(kill(server.Pid(), SIGTERM), 0);
  EXPECT_EQ(server.Wait(std::chrono::seconds(2)), 1);
}

// Slow clients from one address take their share of connections and no more; a client from
// another address is answered at once.
TEST(ServerProgram, SlowClientsHoldUpNobodyElse) {
  testing::TempFolder folder;
  RunningServer server(folder.Path() + "/data");
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    const int fd = ConnectFrom("127.0.0.2", server.Port());
    if (fd >= 0) slow.push_back(fd);
  }
  ASSERT_FALSE(slow.empty());
  std::atomic<bool> done = false;
  std::thread trickle([&] {
    const char* request = "POST /kr32/testresults.asp HTTP/1.0\r\nContent-Length: 100\r\n\r\n";
    for (size_t at = 0; !done && request[at]; ++at) {
      for (const int fd : slow) (void)!send(fd, request + at, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(5);
  const auto start = std::chrono::steady_clock::now();
  const auto answer = client.Get("/kr32/post.asp?onlinetest=onlinetest");
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  trickle.join();
  for (const int fd : slow) close(fd);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "<condition>ok</condition>");
  EXPECT_LT(took, std::chrono::seconds(1));
}

// A chunked body that passes the limit loses its connection; the server never holds it.
TEST(ServerProgram, AnEndlessChunkedBodyIsCutOff) {
  testing::TempFolder folder;
  RunningServer server(folder.Path() + "/data");
  const int fd = ConnectFrom("127.0.0.1", server.Port());
  ASSERT_GE(fd, 0);
  const std::string head =
      "POST /kr32/testresults.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
  const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
  uint64_t sent = 0;
  while (sent < (1ull << 30)) {
    const ssize_t put = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (put <= 0) break;
    sent += static_cast<uint64_t>(put);
  }
  close(fd);
  EXPECT_LT(sent, 1ull << 30);
  EXPECT_LT(server.PeakMemory(), 160ull << 20);
}

// Whether the server closed the connection within `seconds` (anything it sends is read).
bool ClosedWithin(int fd, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[256];
  while (std::chrono::steady_clock::now() < end) {
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  }
  return false;
}

// A head that trickles in is cut off at its deadline, however steadily its bytes come; from
// one address only a few heads may be under way, and the next connection from there is
// closed at once. A client from elsewhere, and a quick one from there, are answered.
TEST(ServerProgram, SlowHeadsHaveADeadline) {
  testing::TempFolder folder;
  RunningServer server(folder.Path() + "/data",
                       {"--head-seconds", "1", "--heads-per-address", "3"});
  const int trickle = ConnectFrom("127.0.0.3", server.Port());
  ASSERT_GE(trickle, 0);
  std::atomic<bool> cut = false;
  std::thread bytes([&] {
    const std::string head = "GET / HTTP/1.1\r\nX-Slow: " + std::string(200, 'x');
    for (size_t at = 0; at < head.size() && !cut; ++at) {
      if (send(trickle, head.data() + at, 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  cut = ClosedWithin(trickle, 8);
  bytes.join();
  close(trickle);
  EXPECT_TRUE(cut);

  std::vector<int> waiting;
  for (int i = 0; i < 3; ++i) waiting.push_back(ConnectFrom("127.0.0.3", server.Port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const int refused = ConnectFrom("127.0.0.3", server.Port());
  ASSERT_GE(refused, 0);
  EXPECT_TRUE(ClosedWithin(refused, 2));
  close(refused);
  httplib::Client other("127.0.0.1", server.Port());
  other.set_read_timeout(5);
  const auto answer = other.Get("/kr32/post.asp?onlinetest=onlinetest");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "<condition>ok</condition>");
  for (const int fd : waiting) close(fd);
}

// Downloads are signed offline by the sign command, over the name and the bytes; the server
// hands out the program and its signature as files. A signed program served under another
// name does not verify.
TEST(ServerProgram, DownloadsAreSignedOffline) {
  testing::TempFolder folder;
  const std::string downloads = folder.Path() + "/downloads";
  std::filesystem::create_directories(downloads);
  const std::string program = std::string("MZ\0\x90 remote maintenance", 22);
  std::ofstream(downloads + "/remote.bin", std::ios::binary) << program;
  const auto run = [&](const std::vector<std::string>& arguments) {
    testing::ChildProcess::Options options;
    options.output = folder.Path() + "/run.log";
    std::vector<std::string> command = {VELMORA_SERVER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testing::ChildProcess(command, options).Wait(std::chrono::seconds(20));
  };
  ASSERT_EQ(run({"keygen", folder.Path() + "/keys"}), 0);
  EXPECT_EQ(run({"sign", folder.Path() + "/none.key", downloads + "/remote.bin"}), 1);
  EXPECT_FALSE(std::filesystem::exists(downloads + "/remote.bin.sig"));
  ASSERT_EQ(run({"sign", folder.Path() + "/keys/server.key", downloads + "/remote.bin"}), 0);
  std::filesystem::copy_file(downloads + "/remote.bin", downloads + "/other.bin");
  std::filesystem::copy_file(downloads + "/remote.bin.sig", downloads + "/other.bin.sig");
  const std::string publicKey(Trim(testing::ReadFile(folder.Path() + "/keys/public.key"), " \n"));

  RunningServer server(folder.Path() + "/data", {"--downloads", downloads});
  httplib::Client client("127.0.0.1", server.Port());
  const auto body = client.Get("/downloads/remote.bin");
  const auto signature = client.Get("/downloads/remote.bin.sig");
  ASSERT_TRUE(body && signature);
  EXPECT_EQ(body->body, program);
  EXPECT_TRUE(DownloadSignature::Verify(publicKey, "remote.bin", body->body, signature->body));
  EXPECT_FALSE(DownloadSignature::Verify(publicKey, "other.bin",
                                         client.Get("/downloads/other.bin")->body,
                                         client.Get("/downloads/other.bin.sig")->body));
  EXPECT_EQ(client.Get("/downloads/none.bin.sig")->status, 404);
}

// Small posts whose files inflate to the largest a file may be, several at once: each file
// goes from the post's text to the disk piece by piece, never whole in memory.
TEST(ServerProgram, InflatingPostsStayOutOfMemory) {
  testing::TempFolder folder;
  RunningServer server(folder.Path() + "/data");
  Bytes zeros(64u << 20, '\0');
  vlmCompZlib().CompressBA(zeros, 0);
  const std::string signature = vlmCodeHex().EnCode(vlmHashMD5API().Hash("VlmST-01"), true);
  vlmCodeURL url;
  const std::string body = "signatur=" + signature +
                           "&testresult=" + url.EnCodeB2S(vlmCodeBase64().EnCodeB2S(zeros)) +
                           "&filename=" + url.EnCodeB2S("{B64}{ZLIB}zeros.bin") + "\r\n";
  std::vector<std::string> answers(3);
  std::vector<std::thread> clients;
  for (auto& answer : answers) {
    clients.emplace_back([&server, &body, &answer] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_read_timeout(120);
      const auto result =
          client.Post("/kr32/testresults.asp", body, "application/x-www-form-urlencoded");
      if (result) answer = std::to_string(result->status) + " " + result->body.substr(0, 3);
    });
  }
  for (auto& client : clients) client.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, "200 OK ");
  EXPECT_LT(server.PeakMemory(), 96ull << 20);
}

}  // namespace
}  // namespace velmora
