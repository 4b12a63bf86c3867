#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/host/HostAdapters.h"
#include "platform/host/HostIcmp.h"
#include "platform/host/PrintSpooler.h"

namespace velmora {

// "VelmoraMachine ping", "tracert", "nics" and "printers": the lines the report shows for them.
// Exit codes 0 success, 1 failure (no reply, target not reached, wrong arguments).
class NetworkCommand {
 public:
  NetworkCommand(HostIcmp& icmp, const HostAdapters& adapters, const PrintSpooler& spooler,
                 std::string decimalSeparator)
      : icmp_(icmp),
        adapters_(adapters),
        spooler_(spooler),
        decimalSeparator_(std::move(decimalSeparator)) {}

  // "ping HOST": one echo, time to live 50, three seconds.
  int Ping(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;
  // "tracert HOST": hop by hop, half a second per echo.
  int TraceRoute(const std::vector<std::string>& arguments, std::ostream& out,
                 std::ostream& err) const;
  // "nics": each network adapter in two lines.
  int Adapters(std::ostream& out) const;
  // "printers": each printer with what the spooler tells of it.
  int Printers(std::ostream& out) const;

 private:
  HostIcmp& icmp_;
  const HostAdapters& adapters_;
  const PrintSpooler& spooler_;
  std::string decimalSeparator_;
};

}  // namespace velmora
