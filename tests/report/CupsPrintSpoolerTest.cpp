#include "platform/linux/CupsPrintSpooler.h"

#include <gtest/gtest.h>

#include "PrinterListing.h"
#include "TestCupsd.h"
#include "report/modPrinterEnum.h"
#include "support/TempFolder.h"

namespace velmora {
namespace {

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
