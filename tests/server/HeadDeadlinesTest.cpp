#include "HeadDeadlines.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::server {
namespace {

using namespace std::chrono_literals;

// A connected pair of sockets: the server's end is handed to the deadlines, the client's end
// shows whether it was shut.
class Pair {
 public:
  Pair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_); }
  ~Pair() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int Server() const { return fds_[0]; }
  bool ShutDown() const {
    char byte = 0;
    return recv(fds_[1], &byte, 1, MSG_DONTWAIT) == 0;
  }

 private:
  int fds_[2] = {-1, -1};
};

// A head that is late is shut once; a finished head never is, until the connection's next
// request begins its own deadline; a closed connection is forgotten at once.
TEST(HeadDeadlines, LateHeadsAreShutDown) {
  HeadDeadlines heads(10s, 8);
  Pair late, done, again, closed;
  const auto start = HeadDeadlines::Clock::now();
  heads.Started(&late, late.Server(), "10.0.0.1");
  heads.Started(&done, done.Server(), "10.0.0.1");
  heads.Started(&again, again.Server(), "10.0.0.1");
  heads.Started(&closed, closed.Server(), "10.0.0.1");
  heads.HeadDone(&done);
  heads.HeadDone(&again);
  heads.Closed(&closed);
  EXPECT_EQ(heads.Sweep(start + 9s), 0u);
  EXPECT_FALSE(late.ShutDown());
  EXPECT_EQ(heads.Sweep(start + 11s), 1u);
  EXPECT_TRUE(late.ShutDown());
  EXPECT_FALSE(done.ShutDown());
  EXPECT_FALSE(again.ShutDown());
  EXPECT_FALSE(closed.ShutDown());
  heads.RequestDone(&again);
  const auto next = HeadDeadlines::Clock::now();
  EXPECT_EQ(heads.Sweep(next + 9s), 0u);
  EXPECT_EQ(heads.Sweep(next + 10s), 1u);  // the second request's head, once
  EXPECT_TRUE(again.ShutDown());
  EXPECT_EQ(heads.Sweep(next + 60s), 0u);
}

// From one address only so many connections may be sending their head at once.
TEST(HeadDeadlines, FewHeadsPerAddress) {
  HeadDeadlines heads(10s, 2);
  Pair one, two;
  EXPECT_TRUE(heads.Admit("10.0.0.1"));
  heads.Started(&one, one.Server(), "10.0.0.1");
  heads.Started(&two, two.Server(), "10.0.0.1");
  EXPECT_FALSE(heads.Admit("10.0.0.1"));
  EXPECT_TRUE(heads.Admit("10.0.0.2"));
  EXPECT_TRUE(heads.Admit("::1"));
  heads.HeadDone(&one);
  EXPECT_TRUE(heads.Admit("10.0.0.1"));
  heads.RequestDone(&one);
  EXPECT_FALSE(heads.Admit("10.0.0.1"));
  heads.Closed(&two);
  EXPECT_TRUE(heads.Admit("10.0.0.1"));
}

}  // namespace
}  // namespace velmora::server
