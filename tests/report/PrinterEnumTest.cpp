/*
 * Drives modPrinterEnum::EnumAllPrinters with a spooler that answers each enumeration level from a
 * map and records the order in which it was asked. The NT family is asked for levels 4, 5 and 2,
 * and any other system for 1, 5 and 2. Records of different levels that name the same printer, in
 * any case, merge into one entry. Listed flattens the result so that whole entries can be
 * compared.
 */
#include "report/modPrinterEnum.h"

#include <gtest/gtest.h>

#include <map>

#include "PrinterListing.h"

namespace velmora {
namespace {

// A spooler that answers each level from a script; a level without records fails.
class ScriptedSpooler : public PrintSpooler {
 public:
  // A level absent from the map answers std::nullopt, which is the failing call. A present but
  // empty vector is a call that succeeds with no printers.
  std::map<int, std::vector<PrinterRecord>> levels;
  // mutable so that the const EnumPrinters can log each request.
  mutable std::vector<int> asked;

  std::optional<std::vector<PrinterRecord>> EnumPrinters(int level) const override {
    asked.push_back(level);
    const auto found = levels.find(level);
    if (found == levels.end()) return {};
    return found->second;
  }
};

PrinterRecord Named(const std::string& name) {
  PrinterRecord record;
  record.name = name;
  return record;
}

TEST(modPrinterEnum, PassesMergePerPrinter) {
  ScriptedSpooler spooler;
  PrinterRecord level4 = Named("Buero");
  level4.attributes = printerAttribute::Default | printerAttribute::Local;
  level4.serverName = "";
  PrinterRecord level5 = Named("BUERO");
  level5.portName = "usb://Drucker/1";
  level5.attributes = printerAttribute::Default;
  PrinterRecord level2 = Named("buero");
  level2.portName = "socket://198.18.0.9";
  level2.driverName = "Generic PCL";
  level2.location = "Raum 2";
  level2.driverVersion = 0;
  level2.attributes = printerAttribute::Default | printerAttribute::Shared;
  level2.shareName = "Buero";
  spooler.levels[4] = {Named("Lager"), level4};
  spooler.levels[5] = {level5, Named("Lager")};
  spooler.levels[2] = {PrinterRecord{}, level2, Named("Lager")};
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  EXPECT_EQ(spooler.asked, (std::vector<int>{4, 5, 2}));
  // The merged entry takes its key spelling and its port, attributes and other items from level 2.
  // Neither level 4's Local nor level 5's port survives, and the nameless level-2 record gives no
  // entry.
  EXPECT_EQ(Listed(list),
            (std::vector<std::string>{
                "buero: Buero | Printer is the default printer in the system. | Printer is "
                "shared. | Port : socket://198.18.0.9 | Share : Buero | DriverName : Generic PCL | "
                "Location : Raum 2 | DriverVersion : 0 |",
                "Lager: Lager |"}));
}

TEST(modPrinterEnum, LevelOneOutsideTheNtFamily) {
  ScriptedSpooler spooler;
  PrinterRecord level1 = Named("Buero");
  level1.flags = 0x8000 | 0x4000 | 0x800000;
  level1.description = "Buero,Generic,Raum 2";
  spooler.levels[1] = {level1};
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, spooler, false);
  // Level 1 replaces level 4. Its flags come out as Icon sentences and its description as an item.
  EXPECT_EQ(spooler.asked, (std::vector<int>{1, 5, 2}));
  EXPECT_EQ(Listed(list), std::vector<std::string>{
                              "Buero: Buero | Icon1 : Printer is enumerable | Icon2 : Expand  | "
                              "Icon6 : Printer | Description : Buero,Generic,Raum 2 |"});
}

TEST(modPrinterEnum, NoSpoolerOrNoPrintersGiveAnEmptyList) {
  ScriptedSpooler spooler;
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 0);
  // Levels that succeed with no records also leave the list empty.
  spooler.levels = {{4, {}}, {5, {}}, {2, {}}};
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  EXPECT_EQ(list->Count(), 0);
}

TEST(modPrinterEnum, AttributeSentencesInTheirOrder) {
  PrinterEntry entry;
  // Setting every bit yields 13 sentences. Items are counted from 1 and can also be found by key.
  modPrinterEnum::AddAttributes(entry, 0xFFFFFFFF);
  ASSERT_EQ(entry.Count(), 13);
  EXPECT_EQ(entry.At(1), "Printer is the default printer in the system.");
  EXPECT_EQ(entry.At(12), "Hidden");
  EXPECT_EQ(entry.ByKey("4096"), "Indicates that only RAW data type print jobs can be spooled.");
  // AddToCol matches captions ignoring case. The second call replaces the first one's item,
  // spelling included, and the empty value changes nothing, so the count rises by only one.
  modPrinterEnum::AddToCol(entry, "x", "Port");
  modPrinterEnum::AddToCol(entry, "y", "PORT");
  modPrinterEnum::AddToCol(entry, "", "Port");
  EXPECT_EQ(entry.At(entry.Count()), "PORT : y");
  EXPECT_EQ(entry.Count(), 14);
}

}  // namespace
}  // namespace velmora
