#include "report/modPrinterEnum.h"

#include <gtest/gtest.h>

#include <map>

#include "TestCupsd.h"
#include "platform/linux/CupsPrintSpooler.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

// A spooler that answers each level from a script; a level without records fails.
class ScriptedSpooler : public PrintSpooler {
 public:
  std::map<int, std::vector<PrinterRecord>> levels;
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

// Each printer as "name: item | item | ...".
std::vector<std::string> Listed(const std::optional<PrinterList>& list) {
  std::vector<std::string> printers;
  if (!list) return printers;
  for (int32_t i = 1; i <= list->Count(); ++i) {
    const PrinterEntry& entry = list->At(i);
    std::string text = list->Key(i) + ":";
    for (int32_t item = 1; item <= entry.Count(); ++item) text += " " + entry.At(item) + " |";
    printers.push_back(text);
  }
  return printers;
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
  spooler.levels = {{4, {}}, {5, {}}, {2, {}}};
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  EXPECT_EQ(list->Count(), 0);
}

TEST(modPrinterEnum, AttributeSentencesInTheirOrder) {
  PrinterEntry entry;
  modPrinterEnum::AddAttributes(entry, 0xFFFFFFFF);
  ASSERT_EQ(entry.Count(), 13);
  EXPECT_EQ(entry.At(1), "Printer is the default printer in the system.");
  EXPECT_EQ(entry.At(12), "Hidden");
  EXPECT_EQ(entry.ByKey("4096"), "Indicates that only RAW data type print jobs can be spooled.");
  modPrinterEnum::AddToCol(entry, "x", "Port");
  modPrinterEnum::AddToCol(entry, "y", "PORT");
  modPrinterEnum::AddToCol(entry, "", "Port");
  EXPECT_EQ(entry.At(entry.Count()), "PORT : y");
  EXPECT_EQ(entry.Count(), 14);
}

// What the scheduler says of its queues, in the records of each level.
TEST(CupsPrintSpooler, QueuesBecomeRecords) {
  CupsPrintSpooler::Queue local;
  local.name = "Buero";
  local.info = "Bürodrucker";
  local.location = "Raum 2";
  local.deviceUri = "ipp://hans:geheim@198.18.0.9:631/ipp/print";
  local.makeAndModel = "Generic PCL Laser";
  local.type = 0x20000 | 0x4;  // default
  local.shared = true;
  CupsPrintSpooler::Queue remote;
  remote.name = "Zentrale";
  remote.deviceUri = "smb://hans:geheim@WORKGROUP/server/Drucker";
  remote.uriSupported = "ipp://druckserver.example:631/printers/Zentrale";
  remote.type = 0x2;

  const auto level2 = CupsPrintSpooler::RecordsOf({local, remote}, 2, true);
  ASSERT_EQ(level2.size(), 2u);
  EXPECT_EQ(level2[0].portName, "ipp://198.18.0.9:631/ipp/print");
  EXPECT_EQ(level2[0].shareName, "Buero");
  EXPECT_EQ(level2[0].driverName, "Generic PCL Laser");
  EXPECT_EQ(level2[0].comment, "Bürodrucker");
  EXPECT_EQ(level2[0].location, "Raum 2");
  EXPECT_EQ(level2[0].serverName, "");
  EXPECT_FALSE(level2[0].driverVersion);
  EXPECT_EQ(level2[0].attributes, printerAttribute::Default | printerAttribute::Shared |
                                      printerAttribute::Published | printerAttribute::Local);
  EXPECT_EQ(level2[1].portName, "smb://WORKGROUP/server/Drucker");
  EXPECT_EQ(level2[1].serverName, "druckserver.example");
  EXPECT_EQ(level2[1].shareName, "");
  EXPECT_EQ(level2[1].attributes, printerAttribute::Network | printerAttribute::RawOnly);

  EXPECT_EQ(
      CupsPrintSpooler::RecordsOf({local}, 2, false)[0].attributes & printerAttribute::Published,
      0u);
  const auto level5 = CupsPrintSpooler::RecordsOf({local}, 5, true);
  EXPECT_EQ(level5[0].portName, "ipp://198.18.0.9:631/ipp/print");
  EXPECT_EQ(level5[0].location, "");
  EXPECT_EQ(CupsPrintSpooler::RecordsOf({remote}, 4, true)[0].serverName, "druckserver.example");
  EXPECT_EQ(CupsPrintSpooler::RecordsOf({local}, 1, true)[0].flags, kPrinterEnumIconPrinter);

  EXPECT_EQ(CupsPrintSpooler::WithoutLogin("file:///dev/null"), "file:///dev/null");
  EXPECT_EQ(CupsPrintSpooler::WithoutLogin("socket://198.18.0.9:9100"), "socket://198.18.0.9:9100");
  EXPECT_EQ(CupsPrintSpooler::WithoutLogin("ipp://a@b@host/x@y"), "ipp://host/x@y");
}

TEST_F(TestCupsd, QueuesOfARealScheduler) {
  CupsPrintSpooler spooler(socket_);
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  EXPECT_EQ(list->Count(), 0);

  ASSERT_TRUE(Admin("-p Buero -E -v file:///dev/null -D 'Bürodrucker' -L 'Raum 2'"));
  ASSERT_TRUE(Admin("-p Lager -E -v ipp://127.0.0.1:9/ipp/print -o printer-is-shared=true"));
  ASSERT_TRUE(Admin("-d Lager"));
  list.reset();
  modPrinterEnum::EnumAllPrinters(list, spooler, true);
  EXPECT_EQ(Listed(list),
            (std::vector<std::string>{
                "Buero: Buero | Indicates that only RAW data type print jobs can be spooled. | "
                "Port : file:///dev/null | Comment : Bürodrucker | DriverName : Local Raw Printer "
                "| Location : Raum 2 |",
                "Lager: Lager | Printer is the default printer in the system. | Printer is "
                "shared. | Indicates that only RAW data type print jobs can be spooled. | Port : "
                "ipp://127.0.0.1:9/ipp/print | Share : Lager | Comment : Lager | DriverName : "
                "Local Raw Printer |"}));
}

TEST(CupsPrintSpooler, NoSchedulerNoPrinters) {
  testing::TempFolder folder;
  std::optional<PrinterList> list;
  modPrinterEnum::EnumAllPrinters(list, CupsPrintSpooler(folder.Path() + "/none.sock"), true);
  EXPECT_EQ(list->Count(), 0);
}

}  // namespace
}  // namespace velmora
