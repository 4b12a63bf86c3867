/*
 * Runs the network and printer subcommands by handing the host's ICMP, adapter and spooler
 * interfaces to the report's own ping, adapter and printer code, then printing the lines that code
 * returns with numbering added. The decimal separator given at construction goes to the ping and
 * byte formatting, so numbers read as they do in the report. Ping and tracert return 1 when the
 * target did not answer; every command returns 1 on a wrong argument count.
 */
#include "tools/NetworkCommand.h"

#include <ostream>

#include "base/FormatPicture.h"
#include "base/vlmStrings.h"
#include "net/clsNICs.h"
#include "net/vlmPing.h"
#include "report/modPrinterEnum.h"

namespace velmora {
namespace {

// Pads to at least two digits with a leading zero: 3 gives "03" and 12 gives "12".
std::string TwoDigits(int number) {
  return FormatPicture(static_cast<int32_t>(number), "00", ".");
}

}  // namespace

int NetworkCommand::Ping(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err) const {
  if (arguments.size() != 1) {
    err << "Usage: ping HOST\n";
    return 1;
  }
  vlmPing ping(icmp_, decimalSeparator_);
  std::string response;
  const bool replied = ping.PING(arguments[0], 50, 30, response);
  out << response;
  // The response may already end with CRLF. A newline is added only when it does not, so each
  // answer ends its own line without an extra blank line.
  if (!response.ends_with("\r\n")) out << "\n";
  return replied ? 0 : 1;
}

int NetworkCommand::TraceRoute(const std::vector<std::string>& arguments, std::ostream& out,
                               std::ostream& err) const {
  if (arguments.size() != 1) {
    err << "Usage: tracert HOST\n";
    return 1;
  }
  vlmPing ping(icmp_, decimalSeparator_);
  // Starts at 1 so the command counts as failed unless TraceRoute sets it to 0.
  int32_t result = 1;
  const std::vector<std::string> lines = ping.TraceRoute(arguments[0], 5, result, -1);
  out << "TraceRT host : " << arguments[0] << "\n";
  // Hop lines are numbered from 00, so the third line reads "... 02 : ...".
  for (size_t i = 0; i < lines.size(); ++i) {
    out << "... " << TwoDigits(static_cast<int>(i)) << " : " << lines[i] << "\n";
  }
  return result == 0 ? 0 : 1;
}

int NetworkCommand::Adapters(std::ostream& out) const {
  clsNICs nics(adapters_);
  vlmStrings strings(decimalSeparator_);
  // Adapters are numbered from 1 through Count inclusive. Speeds are formatted with a step of
  // 1000, as bit rates are.
  for (int32_t i = 1; i <= nics.Count(); ++i) {
    clsNIC& nic = nics.Item(i);
    out << "NIC#" << TwoDigits(i) << " : " << nic.Description() << " ["
        << strings.FormatBytes(nic.SpeedBitPerSec(), "Bit/s", 1000) << "]\n"
        << "       : " << nic.MTU() << "  /  " << nic.StatusAdmin() << "  /  "
        << nic.IPInterfaceType() << "\n";
  }
  return 0;
}

int NetworkCommand::Printers(std::ostream& out) const {
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, spooler_, true);
  // Printers are numbered from 1. Each block opens with the line made from the "Name" entry, and
  // items 2 onward follow as "  - " lines, so item 1 is not repeated.
  for (int32_t i = 1; i <= list->Count(); ++i) {
    const PrinterEntry& entry = list->At(i);
    out << modPrinterEnum::NameLine(entry.ByKey("Name")) << "\n";
    for (int32_t item = 2; item <= entry.Count(); ++item) out << "  - " << entry.At(item) << "\n";
  }
  return 0;
}

}  // namespace velmora
