/*
 * Checks NetworkCommand's adapter and printer listings against a fixed fake host. Ping and trace
 * route are checked against the loopback address using real ICMP access. The comma passed to the
 * command is the decimal separator seen in the speed and time output.
 */
#include "support/RealHost.h"
#include "tools/NetworkCommand.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora {
namespace {

// One adapter of 10 Gbit/s, and one printer that every information level reports alike.
class FixedHost : public HostAdapters, public PrintSpooler {
 public:
  // 4294967295 bit/s shows as 4,29 GBit/s. Type 6 shows as Ethernet and adminStatus 1 as Enabled.
  std::optional<std::vector<AdapterRow>> Table() const override {
    AdapterRow row;
    row.description = "eth0 (virtio_net)";
    row.type = 6;
    row.mtu = 1500;
    row.speedBitPerSec = 4294967295u;
    row.adminStatus = 1;
    return std::vector<AdapterRow>{row};
  }
  // The level is ignored, so every level yields this same record.
  std::optional<std::vector<PrinterRecord>> EnumPrinters(int) const override {
    PrinterRecord record;
    record.name = "Buero";
    record.portName = "file:///dev/null";
    return std::vector<PrinterRecord>{record};
  }
};

class NetworkCommandTest : public ::testing::Test {
 protected:
  FixedHost host_;
  std::unique_ptr<HostIcmp> icmp_ = testing::RealHost::Icmp();
  NetworkCommand command_{*icmp_, host_, host_, ","};
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(NetworkCommandTest, AdaptersAndPrintersAsTheReportShowsThem) {
  EXPECT_EQ(command_.Adapters(out_), 0);
  EXPECT_EQ(out_.str(),
            "NIC#01 : eth0 (virtio_net) [4,29 GBit/s]\n"
            "       : 1500  /  Enabled  /  6 Ethernet\n");
  out_.str("");
  EXPECT_EQ(command_.Printers(out_), 0);
  EXPECT_EQ(out_.str(), "Printer :Buero" + std::string(35, '-') +
                            "\n"
                            "  - Port : file:///dev/null\n");
}

TEST_F(NetworkCommandTest, PingAndTraceToThisComputer) {
  // The test is skipped rather than failed where the process may not open an ICMP socket.
  if (!icmp_->Open()) GTEST_SKIP() << "this host grants this process no ICMP socket";
  EXPECT_EQ(command_.Ping({"127.0.0.1"}, out_, err_), 0);
  EXPECT_EQ(out_.str().rfind("Reply from 127.0.0.1: Bytes = 64 ", 0), 0u) << out_.str();
  out_.str("");
  EXPECT_EQ(command_.TraceRoute({"127.0.0.1"}, out_, err_), 0);
  EXPECT_EQ(out_.str().rfind(
                "TraceRT host : 127.0.0.1\n... 00 : Host reached:       127.0.0.1 Time: 0,", 0),
            0u)
      << out_.str();
  out_.str("");
  // The .invalid domain never resolves, so trace route reports that and exits 1.
  EXPECT_EQ(command_.TraceRoute({"no-such-host.invalid"}, out_, err_), 1);
  EXPECT_EQ(out_.str(),
            "TraceRT host : no-such-host.invalid\n"
            "... 00 : Host could not be resolved : no-such-host.invalid\n");
  EXPECT_EQ(command_.Ping({}, out_, err_), 1);
  EXPECT_EQ(err_.str(), "Usage: ping HOST\n");
}

}  // namespace
}  // namespace velmora
