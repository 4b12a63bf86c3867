#pragma once

#include <vector>

namespace velmora::testing {

// A TCP socket listening on an ephemeral port of 127.0.0.1 that never accepts: connections
// complete in its backlog and then hear nothing. Closed with the object.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Port() const { return port_; }

  // Fills the backlog with connections of its own, so that the host drops the opening packets
  // of any further connection: a connection attempt then runs into its time-out. False when
  // the backlog did not fill.
  bool FillBacklog();

  // A port of 127.0.0.1 that was free a moment ago, for a program the test starts.
  static int FreePort();
  // Whether something accepts connections on this port of 127.0.0.1.
  static bool Accepts(int port);

 private:
  // Connections the listener keeps waiting (it never accepts one).
  static constexpr int kBacklog = 4;

  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace velmora::testing
