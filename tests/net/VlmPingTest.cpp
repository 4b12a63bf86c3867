/*
 * Checks vlmPing against a scripted ICMP channel whose queued replies are used one per echo, where
 * std::nullopt gives a timeout, and whose sent list records every request. PING returns a bool
 * plus a response text, SendEcho returns one CRLF-ended line, and TraceRoute returns lines plus a
 * result of 0 when the target was reached and 1 otherwise. The tests pin the text of each outcome
 * and how targets are sorted into addresses and names. They also check when a trace stops, and
 * that a channel that fails to open is shown in a message box only once.
 */
#include "net/vlmPing.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>

#include "support/ScriptedIcmp.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

// Target used by most cases; a reply from it counts as reaching the host.
constexpr Ipv4Address kTarget{198, 18, 3, 3};

// Size 64, round trip 12 ms and TTL 61 are fixed so the expected texts can contain them; status 0
// is success, and any other code picks a status text.
EchoReply Reply(Ipv4Address from, uint32_t status = 0) {
  EchoReply reply;
  reply.address = from;
  reply.status = status;
  reply.roundTripMs = 12;
  reply.dataSize = 64;
  reply.timeToLive = 61;
  return reply;
}

TEST(vlmPing, PingTextsForEachOutcome) {
  testing::ScriptedIcmp icmp;
  vlmPing ping(icmp);
  std::string response;
  // The three replies feed the three PING calls in order: a success, status 11003 from another
  // host, and a timeout.
  icmp.replies = {Reply(kTarget), Reply({198, 18, 1, 11}, 11003), std::nullopt};
  EXPECT_TRUE(ping.PING("198.18.3.3", 50, 30, response));
  EXPECT_EQ(response, "Reply from 198.18.3.3: Bytes = 64 RTT = 12 iTTL [ms] = 61 ");
  // A non-zero status makes PING return false even though a reply came; the text names the
  // replying host, not the target.
  EXPECT_FALSE(ping.PING("198.18.3.3", 50, 30, response));
  EXPECT_EQ(response, "Reply from 198.18.1.11: Dest Host Not Reachable (11003)");
  EXPECT_FALSE(ping.PING("198.18.3.3", 50, 30, response));
  EXPECT_EQ(response, "****  ICMP Request Timeout  ****\r\n");

  ASSERT_EQ(icmp.sent.size(), 3u);
  EXPECT_EQ(icmp.sent[0].address, kTarget);
  EXPECT_EQ(icmp.sent[0].timeToLive, 50);
  // The second PING argument becomes the request TTL, and the third is scaled by 100 into the
  // timeout, so 30 gives 3000 ms.
  EXPECT_EQ(icmp.sent[0].typeOfService, 8);
  EXPECT_EQ(icmp.sent[0].timeoutMs, 3000u);
  EXPECT_EQ(icmp.sent[0].data.size(), 64u);
  // The 64-byte payload repeats the 23 letters a to w: bytes 0 to 22 and 23 to 45 are full runs,
  // and the last 18 bytes, from 46, are a to r.
  EXPECT_EQ(icmp.sent[0].data.substr(0, 23), "abcdefghijklmnopqrstuvw");
  EXPECT_EQ(icmp.sent[0].data.substr(46), "abcdefghijklmnopqr");
  // A dotted address is sent as it is, with no name lookup.
  EXPECT_TRUE(icmp.lookedUp.empty());

  icmp.replies = {Reply(kTarget)};
  // When closing the channel fails, the successful reply is dropped and PING reports the close
  // error.
  icmp.closes = false;
  EXPECT_FALSE(ping.PING("198.18.3.3", 50, 30, response));
  EXPECT_EQ(response, "ICMP Closed with Error");
}

TEST(vlmPing, NoIcmpChannelIsToldOnceInABox) {
  testing::ScriptedUi ui;
  testing::ScriptedIcmp icmp;
  icmp.opens = false;
  vlmPing ping(icmp);
  std::string response;
  EXPECT_FALSE(ping.PING("198.18.3.3", 50, 30, response));
  EXPECT_EQ(response, "ICMP Closed with Error");
  // ScriptedUi records each message box as "title|text".
  EXPECT_EQ(ui.Messages(), std::vector<std::string>{"ICMP Error|Unable to Create File Handle"});
  // The second failure still returns the error text but adds no second box, as the size check
  // shows.
  EXPECT_EQ(ping.SendEcho("198.18.3.3", 1, 5), "ICMP Error : Unable to Create File Handle");
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST(vlmPing, SendEchoLines) {
  testing::ScriptedIcmp icmp;
  vlmPing ping(icmp);
  // Status 99 has no status text, so its line keeps an empty text before the code.
  icmp.replies = {Reply(kTarget), Reply({198, 18, 2, 2}, 11013), std::nullopt,
                  Reply({1, 2, 3, 4}, 99)};
  EXPECT_EQ(ping.SendEcho("198.18.3.3", 5, 5),
            "Reply from 198.18.3.3: Bytes = 64 RTT = 12ms TTL = 61\r\n");
  EXPECT_EQ(ping.SendEcho("198.18.3.3", 5, 5),
            "Reply from 198.18.2.2: TTL Exprd in Transit (11013)\r\n");
  EXPECT_EQ(ping.SendEcho("198.18.3.3", 5, 5), "****  ICMP Request Timeout  ****\r\n");
  EXPECT_EQ(ping.SendEcho("198.18.3.3", 5, 5), "Reply from 1.2.3.4:  (99)\r\n");
  // SendEcho also scales its timeout by 100: 5 gives 500 ms.
  EXPECT_EQ(icmp.sent[0].timeoutMs, 500u);
}

// Three dots each followed by a digit make an address; anything else is a name.
TEST(vlmPing, AddressesAndNames) {
  testing::ScriptedIcmp icmp;
  icmp.names = {{"10.0.0", {198, 18, 0, 1}}, {"buero-pc", {198, 18, 0, 2}}, {"srv", {1, 2, 3, 4}}};
  vlmPing ping(icmp);
  struct {
    std::string target;
    std::optional<Ipv4Address> sentTo;
  } cases[] = {
      {"198.18.3.3", kTarget},
      {"10.0.0", Ipv4Address{198, 18, 0, 1}},
      {"0xC6.18.03.3", Ipv4Address{198, 18, 3, 3}},
      {"198.18.3.256", std::nullopt},
      {"1a.2.3.4", std::nullopt},
      {"255.255.255.255", std::nullopt},
      {"unknown", std::nullopt},
  };
  for (const auto& example : cases) {
    icmp.sent.clear();
    ping.SendEcho(example.target, 1, 1);
    if (example.sentTo) {
      ASSERT_EQ(icmp.sent.size(), 1u) << example.target;
      EXPECT_EQ(icmp.sent[0].address, *example.sentTo) << example.target;
    } else {
      EXPECT_TRUE(icmp.sent.empty()) << example.target;
    }
  }
  // Only the two targets without the address shape reached name lookup.
  EXPECT_EQ(icmp.lookedUp, (std::vector<std::string>{"10.0.0", "unknown"}));

  // An empty name gives the address scripted for buero-pc; an unknown name gives an empty string.
  EXPECT_EQ(ping.GetHostIP(""), "198.18.0.2");
  EXPECT_EQ(ping.GetHostIP("nowhere"), "");
  EXPECT_EQ(ping.GetHostIPAsLong("srv"), 0x04030201);
  EXPECT_EQ(ping.GetHostIPAsLong("nowhere"), 0);
  // The byte form keeps the octets in address order.
  EXPECT_EQ(ping.GetHostIPAsBytes("srv"), std::string("\x01\x02\x03\x04"));
  EXPECT_EQ(ping.GetHostIPAsBytes("nowhere"), "");
}

// One trace scenario; hopLimit is passed as the last TraceRoute argument, result is the expected
// code and echoes the number of requests sent.
struct TraceCase {
  const char* name;
  std::string target;
  int16_t hopLimit;
  std::deque<std::optional<EchoReply>> replies;
  std::vector<std::string> lines;  // without the times
  int32_t result;
  size_t echoes;
};

std::vector<TraceCase> TraceCases() {
  const Ipv4Address r1{198, 18, 1, 11}, r2{198, 18, 2, 2};
  const EchoReply expired1 = Reply(r1, 11013), expired2 = Reply(r2, 11013);
  const std::string lost = "Host not reachable : 198.18.3.3";
  return {
      {"reached at hop 3",
       "198.18.3.3",
       -1,
       {expired1, expired2, Reply(kTarget)},
       {"Reply from  :     198.18.1.11", "Reply from  :      198.18.2.2",
        "Host reached:      198.18.3.3"},
       0,
       3},
      {"a timeout is tried again",
       "198.18.3.3",
       -1,
       {std::nullopt, expired1, Reply(kTarget)},
       {"Reply from  :     198.18.1.11", "Host reached:      198.18.3.3"},
       0,
       3},
      {"four timeouts end it",
       "198.18.3.3",
       -1,
       {expired1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       {"Reply from  :     198.18.1.11", lost},
       1,
       5},
      {"a router that starts like the target",
       "198.18.1.1",
       -1,
       {expired1},
       {"Host reached:      198.18.1.1"},
       0,
       1},
      {"with a limit it goes on behind a silent hop",
       "198.18.3.3",
       4,
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, expired2, expired2},
       {lost, "Reply from  :      198.18.2.2", "Reply from  :      198.18.2.2"},
       1,
       6},
      {"an unknown name", "nowhere", -1, {}, {"Host could not be resolved : nowhere"}, 1, 0},
      {"a router that answers for every hop ends it at the third time",
       "198.18.3.3",
       -1,
       {expired1, expired2, expired2, expired2, expired2},
       {"Reply from  :     198.18.1.11", "Reply from  :      198.18.2.2",
        "Reply from  :      198.18.2.2", "Reply from  :      198.18.2.2", lost},
       1,
       4},
  };
}

TEST(vlmPing, TraceRoutes) {
  for (const auto& example : TraceCases()) {
    SCOPED_TRACE(example.name);
    testing::ScriptedIcmp icmp;
    icmp.replies = example.replies;
    // The "," given here is the separator that must appear in the times checked below.
    vlmPing ping(icmp, ",");
    int32_t result = -5;
    std::vector<std::string> lines = ping.TraceRoute(example.target, 5, result, example.hopLimit);
    for (auto& line : lines) {
      const size_t time = line.find(" Time: ");
      if (time == std::string::npos) continue;
      EXPECT_EQ(line.find(',', time), time + 8) << line;  // "0,000"
      // Cutting at " Time: " drops the varying time so the rest can be compared exactly.
      line.resize(time);
    }
    EXPECT_EQ(lines, example.lines);
    EXPECT_EQ(result, example.result);
    EXPECT_EQ(icmp.sent.size(), example.echoes);
    // Every trace echo waits 500 ms, from the 5 passed.
    for (size_t i = 0; i < icmp.sent.size(); ++i) EXPECT_EQ(icmp.sent[i].timeoutMs, 500u);
  }
}

// A trace takes a minute at most: here each echo takes 25 seconds.
TEST(vlmPing, ATraceEndsAfterAMinute) {
  testing::ScriptedIcmp icmp;
  icmp.replies = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  vlmPing ping(icmp);
  auto now = std::chrono::steady_clock::time_point();
  int readings = 0;
  // Read before and after each echo, and once at the start of each hop's try.
  ping.SetClock([&] {
    // Three readings per echo with every third one adding 25 s makes each echo cost 25 s: after
    // two echoes 50 s have passed, after the third 75 s, past the minute, so only three of the
    // five scripted timeouts are sent.
    if (++readings % 3 == 0) now += std::chrono::seconds(25);
    return now;
  });
  int32_t result = 0;
  const auto lines = ping.TraceRoute("198.18.3.3", 5, result, 10);
  EXPECT_EQ(icmp.sent.size(), 3u);
  EXPECT_EQ(lines, std::vector<std::string>{"Host not reachable : 198.18.3.3"});
  EXPECT_EQ(result, 1);
}

TEST(vlmPing, ATraceEndsWhenNoChannelOpens) {
  testing::ScriptedIcmp icmp;
  icmp.opens = false;
  vlmPing ping(icmp);
  int32_t result = 0;
  // A channel that cannot open ends the trace at once, with the error as its only line.
  EXPECT_EQ(ping.TraceRoute("198.18.3.3", 5, result),
            std::vector<std::string>{"ICMP Error : Unable to Create File Handle"});
  EXPECT_EQ(result, 1);
}

TEST(vlmPing, StatusTexts) {
  EXPECT_EQ(vlmPing::StatusText(0), "Success");
  // The leading space is part of the expected text, and code 11023 maps to an empty string.
  EXPECT_EQ(vlmPing::StatusText(11018), " Bad Destination");
  EXPECT_EQ(vlmPing::StatusText(11050), "General Failure");
  EXPECT_EQ(vlmPing::StatusText(11023), "");
}

}  // namespace
}  // namespace velmora
