/*
 * Builds one entry per installed printer from the spooler's answers at several information levels.
 * Each Pass asks the spooler for one level and merges every record into the printer's entry, found
 * by its name, adding "label : value" items and a sentence for each set attribute bit. AddToCol
 * replaces an item whose key is already present, so where levels share a key, the later pass's
 * value is the one kept. A printer's entry is moved to the end of the list each time a pass
 * touches it.
 */
#include "report/modPrinterEnum.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "base/Utf8Text.h"

namespace velmora::modPrinterEnum {
namespace {

// Sentences are added in the order of this table, keyed by their bit written in decimal; AddToCol
// therefore stores the sentence alone.
constexpr std::pair<uint32_t, const char*> kAttributeSentences[] = {
    {4, "Printer is the default printer in the system."},
    {1, "Printer spools and starts printing after the last page is spooled."},
    {2, "Job is sent directly to printer (it is not spooled)."},
    {512,
     "Any jobs that have completed spooling are scheduled to print before jobs that have not "
     "completed spooling."},
    {2048, "Bidirectional communications are enabled for the printer."},
    {128,
     "DevQueryPrint is called. DevQueryPrint may fail if the document and printer setups do not "
     "match. Setting this flag causes mismatched documents to be held in the queue."},
    {256, "Jobs are kept after they have printed."},
    {8, "Printer is shared."},
    {1024,
     "Printer is currently connected. If the printer is not currently connected, print jobs will "
     "continue to spool."},
    {8192, "Printer is published in the directory service."},
    {16, "Printer is a network printer connection."},
    {32, "Hidden"},
    {4096, "Indicates that only RAW data type print jobs can be spooled."},
};

struct FlagLabel {
  uint32_t bit;
  const char* label;
  const char* text;
};
// Tested only on level-1 records; the "Icon" label is the item's key.
constexpr FlagLabel kFlagLabels[] = {
    {0x8000, "Icon1", "Printer is enumerable"},   {0x4000, "Icon2", "Expand "},
    {0x10000, "Icon3", "Top-Level Network Name"}, {0x20000, "Icon4", "Network Domain"},
    {0x40000, "Icon5", "Print Server"},           {0x800000, "Icon6", "Printer"},
};

// Only an all-digit label counts; an empty label does not.
bool IsNumber(const std::string& label) {
  return !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

void AddLevel1(PrinterEntry& entry, const PrinterRecord& record) {
  for (const auto& flag : kFlagLabels) {
    if (record.flags & flag.bit) AddToCol(entry, flag.text, flag.label);
  }
  AddToCol(entry, record.description, "Description");
  AddToCol(entry, record.comment, "Comment");
}

void AddLevel2(PrinterEntry& entry, const PrinterRecord& record) {
  AddAttributes(entry, record.attributes);
  AddToCol(entry, record.portName, "Port");
  AddToCol(entry, record.printProcessor, "PrintProcessor");
  AddToCol(entry, record.serverName, "Server");
  AddToCol(entry, record.shareName, "Share");
  AddToCol(entry, record.comment, "Comment");
  AddToCol(entry, record.driverName, "DriverName");
  AddToCol(entry, record.location, "Location");
  AddToCol(entry, record.dataType, "Datatype");
  if (record.driverVersion) AddToCol(entry, std::to_string(*record.driverVersion), "DriverVersion");
}

// Levels 4 and 5 add only attributes and the server or port; any level other than 1, 4 or 5 gets
// the full set. Level 5's "port" and level 2's "Port" fold to the same key, so level 2's value
// replaces it.
void AddRecord(PrinterEntry& entry, const PrinterRecord& record, int level) {
  switch (level) {
    case 1:
      AddLevel1(entry, record);
      break;
    case 4:
      AddAttributes(entry, record.attributes);
      AddToCol(entry, record.serverName, "Server");
      break;
    case 5:
      AddAttributes(entry, record.attributes);
      AddToCol(entry, record.portName, "port");
      break;
    default:
      AddLevel2(entry, record);
      break;
  }
}

// One level: each printer's entry is taken out, completed and put back at the end.
void Pass(PrinterList& list, const PrintSpooler& spooler, int level) {
  Guard guard("modPrinterEnum", "EnumPrinterLevel" + std::to_string(level));
  std::optional<std::vector<PrinterRecord>> records;
  guard.Do([&] { records = spooler.EnumPrinters(level); });
  // When the spooler has no answer for this level, the level adds nothing.
  if (!records) return;
  for (const PrinterRecord& record : *records) {
    // Only level 2 skips records without a name; at the other levels such a record is merged under
    // the empty name.
    if (level == 2 && record.name.empty()) continue;
    guard.Do([&] {
      PrinterEntry entry;
      // A known printer's entry is copied, removed and re-added so that it moves to the end; a new
      // one starts with its Name item.
      if (list.Exists(record.name)) {
        entry = list.ByKey(record.name);
        list.Remove(record.name);
      } else {
        entry.Add(record.name, "Name");
      }
      AddRecord(entry, record, level);
      list.Add(std::move(entry), record.name);
    });
  }
}

}  // namespace

void EnumAllPrinters(std::optional<PrinterList>& list, const PrintSpooler& spooler, bool isWinNT) {
  // An existing list is kept and merged into.
  if (!list) list.emplace();
  Pass(*list, spooler, isWinNT ? 4 : 1);
  Pass(*list, spooler, 5);
  // Level 2 runs last, so its values win over those of levels 1, 4 and 5 wherever keys repeat.
  Pass(*list, spooler, 2);
}

void AddToCol(PrinterEntry& entry, const std::string& value, const std::string& label) {
  if (value.empty()) return;
  const std::string key = FoldCase(label);
  // Removing first keeps each key once; the new item goes to the end of the entry.
  if (entry.Exists(key)) entry.Remove(key);
  entry.Add(IsNumber(label) ? value : label + " : " + value, key);
}

void AddAttributes(PrinterEntry& entry, uint32_t attributes) {
  for (const auto& [bit, sentence] : kAttributeSentences) {
    if (attributes & bit) AddToCol(entry, sentence, std::to_string(bit));
  }
}

std::string NameLine(const std::string& name) {
  return "Printer :" + Utf8Text::Fit(name, 40, '-');
}

}  // namespace velmora::modPrinterEnum
