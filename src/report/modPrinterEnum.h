#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/KeyedCollection.h"
#include "platform/host/PrintSpooler.h"

namespace velmora {

// One printer: item 1 is its name (key "Name"); then "Label : value" items keyed by the label in
// lower case, and attribute sentences keyed by their bit's number.
using PrinterEntry = KeyedCollection<std::string>;
// The printers by name, in the order their entries were last added.
using PrinterList = KeyedCollection<PrinterEntry>;

// What the spooler knows of the installed printers, asked at several information levels and
// merged per printer.
namespace modPrinterEnum {

// Fills the list (made when unset): level 4 on an NT-family system, level 1 otherwise, then
// levels 5 and 2.
void EnumAllPrinters(std::optional<PrinterList>& list, const PrintSpooler& spooler, bool isWinNT);

// A printer's first report line: "Printer :" and its name, padded with "-" or cut to 40
// characters.
std::string NameLine(const std::string& name);
// Adds "label : value" (the value alone for a numeric label) in place of an item of the same
// key; an empty value adds nothing.
void AddToCol(PrinterEntry& entry, const std::string& value, const std::string& label);
// Adds the sentence of each set attribute bit.
void AddAttributes(PrinterEntry& entry, uint32_t attributes);

}  // namespace modPrinterEnum
}  // namespace velmora
