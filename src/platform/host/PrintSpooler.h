#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Printer attribute bits of the platform's spooler records.
namespace printerAttribute {
constexpr uint32_t Queued = 1;
constexpr uint32_t Direct = 2;
constexpr uint32_t Default = 4;
constexpr uint32_t Shared = 8;
constexpr uint32_t Network = 16;
constexpr uint32_t Hidden = 32;
constexpr uint32_t Local = 64;
constexpr uint32_t RawOnly = 4096;
constexpr uint32_t Published = 8192;
}  // namespace printerAttribute

// Level-1 flag of an entry that is a printer.
constexpr uint32_t kPrinterEnumIconPrinter = 0x800000;

// What the spooler tells of one printer at one information level; a level fills only its
// fields: 1 flags, description, name, comment; 2 every text, the driver version and the
// attributes; 4 name, server and attributes; 5 name, port and attributes.
struct PrinterRecord {
  uint32_t flags = 0;
  std::string description;
  std::string name;
  std::string comment;
  std::string serverName;
  std::string shareName;
  std::string portName;
  std::string driverName;
  std::string location;
  std::string printProcessor;
  std::string dataType;
  std::optional<int32_t> driverVersion;  // of the device mode, when there is one
  uint32_t attributes = 0;
};

// The print spooler: the local printers and printer connections at an information level.
class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // In the spooler's order; nothing when the spooler cannot be asked.
  virtual std::optional<std::vector<PrinterRecord>> EnumPrinters(int level) const = 0;
};

}  // namespace velmora
