#pragma once

#include <string>
#include <vector>

#include "platform/host/PrintSpooler.h"

namespace velmora {

// The print spooler of a CUPS scheduler, asked over IPP (CUPS-Get-Printers). Fields CUPS has
// no counterpart for stay empty: print processor, data type, driver version (no device mode).
class CupsPrintSpooler : public PrintSpooler {
 public:
  // One queue as the scheduler describes it.
  struct Queue {
    std::string name;
    std::string info;
    std::string location;
    std::string deviceUri;
    std::string makeAndModel;
    std::string uriSupported;
    uint32_t type = 0;  // printer-type bits
    bool shared = false;
  };

  // `server`: a host name or the path of the scheduler's local socket; empty: the host's
  // configured scheduler.
  explicit CupsPrintSpooler(std::string server = "", int port = 631);

  std::optional<std::vector<PrinterRecord>> EnumPrinters(int level) const override;

  // The records of the queues at a level; `serverShares` tells whether the scheduler
  // announces its shared printers.
  static std::vector<PrinterRecord> RecordsOf(const std::vector<Queue>& queues, int level,
                                              bool serverShares);
  // A device URI without the user name and password it may carry.
  static std::string WithoutLogin(const std::string& uri);

 private:
  struct Answer {
    std::vector<Queue> queues;
    bool serverShares = false;
  };
  std::optional<Answer> Ask() const;

  std::string server_;
  int port_;
};

}  // namespace velmora
