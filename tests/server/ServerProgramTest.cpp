#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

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

}  // namespace
}  // namespace velmora
