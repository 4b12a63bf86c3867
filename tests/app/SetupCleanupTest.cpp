/*
 * Tests SetupCleanup, which lists the products the installer has registered, picks the maker's
 * products by their description, asks about each one in registry order, and removes every
 * registration of each product confirmed. It also tests the PackedGuid conversions and the rule
 * for choosing candidates. Register writes a product into each place the installer uses. Dump
 * turns the whole SOFTWARE tree into a set of lines. Without builds, on a fresh machine, the tree
 * that should remain, so a cleanup is checked by comparing complete dumps.
 */
#include "maintenance/SetupCleanup.h"

#include <gtest/gtest.h>

#include <set>

#include "fixtures/TestMachine.h"
#include "maintenance/PackedGuid.h"
#include "support/ErrorLogSandbox.h"
#include "support/ScriptedUi.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

constexpr const char* kUserData =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
constexpr const char* kClasses = "SOFTWARE\\Classes\\Installer\\";
const std::string kComponents =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components\\";
constexpr const char* kUpgrades =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes\\";

// The first eight characters are reversed (0A1B2C3D becomes D3C2B1A0), then the next two groups of
// four (4E5F becomes F5E4, 6071 becomes 1706), and each remaining pair is swapped (82 becomes 28,
// A4 becomes 4A). Packing also upper-cases the letters.
TEST(PackedGuid, BothSpellings) {
  EXPECT_EQ(PackedGuid::ToBraced("0A1B2C3D4E5F60718293A4B5C6D7E8F9"),
            "{D3C2B1A0-F5E4-1706-2839-4A5B6C7D8E9F}");
  EXPECT_EQ(PackedGuid::ToPacked("{D3C2B1A0-F5E4-1706-2839-4A5B6C7D8E9F}"),
            "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  EXPECT_EQ(PackedGuid::ToPacked("{d3c2b1a0-f5e4-1706-2839-4a5b6c7d8e9f}"),
            "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  // Each of these is refused: 31 characters, a non-hex 'G', an empty text, and a subkey name that
  // is not a code.
  for (const char* packed :
       {"0A1B2C3D4E5F60718293A4B5C6D7E8F", "0A1B2C3D4E5F60718293A4B5C6D7E8FG", "", "Patches"}) {
    EXPECT_FALSE(PackedGuid::ToBraced(packed)) << packed;
  }
  // Each of these is refused: a code without braces, a misplaced dash, and a non-hex 'G'.
  for (const char* braced :
       {"D3C2B1A0-F5E4-1706-2839-4A5B6C7D8E9F", "{D3C2B1A0F-5E4-1706-2839-4A5B6C7D8E9F}",
        "{D3C2B1A0-F5E4-1706-2839-4A5B6C7D8E9G}"}) {
    EXPECT_FALSE(PackedGuid::ToPacked(braced)) << braced;
  }
}

// The brand words without case, the product-management product's name with it, never the
// online-order product.
TEST(SetupCleanupCandidates, TheRule) {
  // "Velmora", "karomat" and "QDXpro" match in any case, but "Sortiva" matches only as written.
  // Any mention of Fluvero, in any case, rules the product out.
  const std::pair<const char*, bool> cases[] = {
      {"Velmora Sortiva 5", true},    {"Velmora Fluvero Client", false},
      {"sortiva Werkzeuge", false},   {"karomat Update", true},
      {"QDXpro Druck", true},         {"Sortiva", true},
      {"Office Suite", false},        {"VELMORA", true},
      {"Karomat mit FLUVERO", false}, {"", false}};
  for (const auto& [description, candidate] : cases) {
    EXPECT_EQ(SetupCleanup::IsCandidate(description), candidate) << description;
  }
}

// A product's display text together with its packed product code.
struct Registration {
  const char* description;
  const char* packed;
};
// In the registry's order: three of them are the maker's.
const Registration kProducts[] = {{"Velmora Sortiva 5", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
                                  {"Velmora Fluvero Client", "1A1B2C3D4E5F60718293A4B5C6D7E8F9"},
                                  {"karomat", "2A1B2C3D4E5F60718293A4B5C6D7E8F9"},
                                  {"Office Suite", "3A1B2C3D4E5F60718293A4B5C6D7E8F9"},
                                  {"QDXpro Druck", "4A1B2C3D4E5F60718293A4B5C6D7E8F9"}};

// Every place the installer registers a product; the first and the fourth share an upgrade code
// and a component.
void Register(testing::TestMachine& machine, const Registration& product) {
  const std::string packed = product.packed;
  const std::string code = *PackedGuid::ToBraced(packed);
  // Traced: a code starting with '0' or '3' gets "U1", and '1' also becomes "U" + "1". So Sortiva
  // 5, Fluvero and Office all share U1 and C1, while karomat gets U2 and C2.
  const std::string upgrade =
      packed[0] == '0' || packed[0] == '3' ? "U1" : "U" + packed.substr(0, 1);
  const std::string component =
      packed[0] == '0' || packed[0] == '3' ? "C1" : "C" + packed.substr(0, 1);
  // A shared component key holds one value per product, named by its packed code. Removing one
  // product must therefore leave the other products' values in place.
  machine.Text(hkey::LocalMachine, kComponents + component, packed, "C:\\Programme\\")
      .Text(hkey::LocalMachine, kUserData + packed + "\\InstallProperties", "DisplayName",
            product.description)
      .Text(hkey::LocalMachine, kUserData + packed + "\\Features", "Main", "")
      .Text(hkey::LocalMachine, kClasses + std::string("Products\\") + packed, "ProductName",
            product.description)
      .Text(hkey::LocalMachine, kClasses + std::string("Features\\") + packed, "Main", "")
      .Text(hkey::LocalMachine, kClasses + std::string("UpgradeCodes\\") + upgrade, packed, "")
      .Text(hkey::LocalMachine, kUpgrades + upgrade, packed, "")
      .Text(hkey::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code,
            "DisplayName", product.description)
      .Text(hkey::LocalMachine,
            "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code,
            "DisplayName", product.description);
  // The first product is installed for a user as well: still one product.
  if (packed[0] == '0') {
    machine.Text(hkey::LocalMachine,
                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\"
                 "S-1-5-21-7\\Products\\" +
                     packed + "\\InstallProperties",
                 "DisplayName", product.description);
  }
}

// Every key and value below HKEY_LOCAL_MACHINE\SOFTWARE.
std::set<std::string> Dump(Registry& registry, const std::string& path = "SOFTWARE") {
  // Each key contributes its own path, each of its values as "path|name=data", and then the lines
  // of its subkeys. Because the result is a set, comparing two dumps ignores order.
  std::set<std::string> lines{path};
  std::string name;
  uint32_t type = 0;
  Bytes data;
  for (uint32_t i = 0; registry.EnumValue(hkey::LocalMachine, path, i, name, type, data) == 0;
       ++i) {
    lines.insert(path + "|" + name + "=" + data);
  }
  std::vector<std::string> keys;
  // The names are collected first and only then walked recursively, each with its full path.
  for (uint32_t i = 0; registry.EnumKey(hkey::LocalMachine, path, i, name) == 0; ++i) {
    keys.push_back(name);
  }
  for (const std::string& key : keys) lines.merge(Dump(registry, path + "\\" + key));
  return lines;
}

class SetupCleanupTest : public ::testing::Test {
 protected:
  SetupCleanupTest() {
    // Every test starts with all five products registered, plus the customer number.
    for (const Registration& product : kProducts) Register(machine_, product);
    machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "KDNR", "4711");
    AppObjects::Install(&app_);
  }
  ~SetupCleanupTest() override { AppObjects::Install(nullptr); }

  // The same machine, registered without the products named in `gone`.
  std::set<std::string> Without(const std::set<std::string>& gone) {
    testing::TestMachine reference;
    for (const Registration& product : kProducts) {
      if (!gone.contains(product.description)) Register(reference, product);
    }
    reference.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Sortiva", "KDNR", "4711");
    // The user's registrations keep their folder of products, emptied.
    reference.Registry().CreateKey(
        hkey::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-21-7\\Products");
    return Dump(reference.Registry());
  }

  std::string Question(const std::string& description) {
    return "VelmoraST|Sollen die Setup-Informationen für die Applikation " + description +
           " entfernt werden?";
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  AppObjects app_{
      {machine_.Registry(), machine_.Paths(), "C:\\Programme\\VelmoraST", "C:\\Temp", ","}};
  testing::ScriptedUi ui_;
  SetupCleanup cleanup_{app_};
};

TEST_F(SetupCleanupTest, TheProductsAsRegistered) {
  // Five entries are listed, although the first product is also registered for a second user, so
  // that duplicate is counted once. IdentifyingNumber holds the braced form of the code.
  const auto products = cleanup_.Products();
  ASSERT_EQ(products.size(), 5u);
  EXPECT_EQ(products[0].Description, "Velmora Sortiva 5");
  EXPECT_EQ(products[0].IdentifyingNumber, "{D3C2B1A0-F5E4-1706-2839-4A5B6C7D8E9F}");
  EXPECT_EQ(products[4].Description, "QDXpro Druck");
}

// Declined: nothing changes. Each question in the registry's order, the captions and pointer.
TEST_F(SetupCleanupTest, DecliningEveryQuestion) {
  const auto before = Dump(machine_.Registry());
  // Only three of the five products are candidates: Fluvero and Office are never asked about. The
  // caption is set to the given text, and the pointer shows busy and then default.
  for (int i = 0; i < 3; ++i) ui_.AnswerMessage(Ui::Answer::No);
  cleanup_.RemoveSetupSV("Velmora Service Tool");
  EXPECT_EQ(ui_.Messages(),
            (std::vector<std::string>{Question("Velmora Sortiva 5"), Question("karomat"),
                                      Question("QDXpro Druck"),
                                      "VelmoraST|Es wurden KEINE Setup-Informationen entfernt."}));
  EXPECT_EQ(Dump(machine_.Registry()), before);
  EXPECT_EQ(ui_.MainCaption(), "Velmora Service Tool");
  EXPECT_EQ(ui_.Cursors(), (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default}));
}

// Three confirmed: exactly their registrations go (a shared upgrade code keeps the other
// product), everything else stays as it was.
TEST_F(SetupCleanupTest, ThreeConfirmedProducts) {
  // The dump matches the reference tree, so the removal deleted each confirmed product's own
  // values under U1 and C1 and kept the values of the products that remain.
  for (int i = 0; i < 3; ++i) ui_.AnswerMessage(Ui::Answer::Yes);
  cleanup_.RemoveSetupSV("Velmora Service Tool");
  EXPECT_EQ(ui_.Messages().back(), "VelmoraST|3 Setup-Informationen wurden entfernt.");
  EXPECT_EQ(Dump(machine_.Registry()), Without({"Velmora Sortiva 5", "karomat", "QDXpro Druck"}));

  // A second run finds none of the maker's products left: no question, nothing removed.
  const size_t shown = ui_.Messages().size();
  // With no candidates left there are no questions, only the summary.
  cleanup_.RemoveSetupSV("Velmora Service Tool");
  EXPECT_EQ(ui_.Messages().size(), shown + 1);
  EXPECT_EQ(ui_.Messages().back(), "VelmoraST|Es wurden KEINE Setup-Informationen entfernt.");
}

// A removal the disk refuses is told with its reason, not counted, and changes nothing.
TEST_F(SetupCleanupTest, ARemovalThatFails) {
  const auto before = Dump(machine_.Registry());
  // Only the first product is confirmed, and its removal fails on a full disk. The messages are
  // question, error, two more questions and the summary, in that order. Because the dump is
  // unchanged, a failed removal leaves none of that product's keys deleted.
  ui_.AnswerMessage(Ui::Answer::Yes);
  ui_.AnswerMessage(Ui::Answer::No);
  ui_.AnswerMessage(Ui::Answer::No);
  machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
  cleanup_.RemoveSetupSV("Velmora Service Tool");
  machine_.Disk().Heal();
  ASSERT_EQ(ui_.Messages().size(), 5u);
  EXPECT_TRUE(ui_.Messages()[1].starts_with(
      "VelmoraST|Die Setup-Informationen für die Applikation Velmora Sortiva 5 konnten nicht "
      "entfernt werden: "))
      << ui_.Messages()[1];
  EXPECT_EQ(ui_.Messages()[4], "VelmoraST|Es wurden KEINE Setup-Informationen entfernt.");
  EXPECT_EQ(Dump(machine_.Registry()), before);

  // Now only karomat is confirmed, and the summary uses its wording for a single removal.
  ui_.AnswerMessage(Ui::Answer::No);
  ui_.AnswerMessage(Ui::Answer::Yes);
  ui_.AnswerMessage(Ui::Answer::No);
  cleanup_.RemoveSetupSV("Velmora Service Tool");
  EXPECT_EQ(ui_.Messages().back(), "VelmoraST|Eine Setup-Information wurden entfernt.");
  EXPECT_EQ(Dump(machine_.Registry()), Without({"karomat"}));
}

}  // namespace
}  // namespace velmora
