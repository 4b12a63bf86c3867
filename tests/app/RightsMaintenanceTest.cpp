#include "maintenance/RightsMaintenance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/TestMachine.h"
#include "platform/security/AccessCheck.h"
#include "platform/security/privAdmin.h"
#include "products/clsVLMSortiva.h"
#include "support/ErrorLogSandbox.h"
#include "support/ProbeRig.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;
namespace fs = std::filesystem;

constexpr uint32_t kKeyAllAccess = 0xF003F;

// A machine with the product-management product under the maker's key, the key security of
// the machine, and a user who answers from a script.
class RightsMaintenanceTest : public ::testing::Test {
 protected:
  RightsMaintenanceTest() {
    machine_.Text(hkey::LocalMachine, clsVLMSortiva::kKey, "Data-Path", "C:\\SVData");
    probes_.admin = &admin_;
  }

  // What the authenticated users may do on a key.
  uint32_t Rights(const std::string& key) {
    return AccessCheck::EffectiveRights(machine_.Store().Get(hkey::LocalMachine, key),
                                        sids::AuthenticatedUsers());
  }
  void Answer(std::initializer_list<Ui::Answer> answers) {
    for (const Ui::Answer answer : answers) ui_.AnswerMessage(answer);
  }

  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_};
  clsInformation::Services information_ = host_.Information();
  testing::ProbeRig rig_{machine_, host_.fixedFacts, information_};
  privAdmin admin_{machine_.Registry(), machine_.Paths(), machine_.Store(), machine_.Files(),
                   host_.LocalShares(), "anna",           "BUERO-PC"};
  ProbeServices probes_ = rig_.Services();
  testing::ScriptedUi ui_;
  RightsMaintenance rights_{host_.App(), &probes_};
  const std::string keyQuestion_ =
      "VelmoraST|Möchten Sie jetzt die Sicherheitseinstellungen des Sortiva-REGISTRY-Keys "
      "anpassen?";
  const std::string folderQuestion_ =
      "VelmoraST|Möchten Sie jetzt die Sicherheitseinstellungen des Sortiva SVData-VERZEICHNIS "
      "anpassen?";
  const std::string shareQuestion_ =
      "VelmoraST|Möchten Sie das SVData-VERZEICHNIS im Netzwerk für 'Alle' freigeben?";
};

// No to the key still offers the directory; the share answer only changes the text.
TEST_F(RightsMaintenanceTest, TheQuestions) {
  for (const bool share : {false, true}) {
    Answer({Ui::Answer::No, Ui::Answer::Yes, share ? Ui::Answer::Yes : Ui::Answer::No});
    rights_.EnableSVAccess("Velmora Service Tool");
  }
  EXPECT_EQ(
      ui_.Messages(),
      (std::vector<std::string>{
          keyQuestion_, folderQuestion_, shareQuestion_,
          "VelmoraST|The access rights for C:\\SVData ", keyQuestion_, folderQuestion_,
          shareQuestion_, "VelmoraST|The path C:\\SVData The access rights for C:\\SVData "}));
  EXPECT_EQ(Rights(RightsMaintenance::kMakerKey), 0u) << "no grant without the first Yes";
}

// Yes to the key grants the authenticated users full control there and on every key below,
// also one made afterwards; No to the directory ends the command.
TEST_F(RightsMaintenanceTest, TheKeyIsGrantedAndPassedOn) {
  Answer({Ui::Answer::Yes, Ui::Answer::Ok, Ui::Answer::No});
  rights_.EnableSVAccess("Velmora Service Tool");
  EXPECT_EQ(
      ui_.Messages(),
      (std::vector<std::string>{
          keyQuestion_, std::string("VelmoraST|") + RightsMaintenance::kStoredWithReadOnlyHive,
          folderQuestion_}));
  EXPECT_EQ(Rights(RightsMaintenance::kMakerKey) & kKeyAllAccess, kKeyAllAccess);
  EXPECT_EQ(Rights(clsVLMSortiva::kKey) & kKeyAllAccess, kKeyAllAccess);
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Neu\\Tiefer", "x", "1");
  EXPECT_EQ(Rights("SOFTWARE\\Velmora\\Neu\\Tiefer") & kKeyAllAccess, kKeyAllAccess);
  // Keys elsewhere keep what they had.
  EXPECT_NE(Rights("SOFTWARE\\Microsoft") & kKeyAllAccess, kKeyAllAccess);
  // The caption is the window's again, the pointer the default one.
  EXPECT_EQ(ui_.MainCaption(), "Velmora Service Tool");
  EXPECT_EQ(ui_.CurrentCursor(), Ui::Cursor::Default);
}

// A key below the maker's with a descriptor of its own does not inherit: the grant is passed on
// to it, keeping its own entries. A list protected from inheritance, a key beside the maker's
// and the line of a key that is gone stay as they were.
TEST_F(RightsMaintenanceTest, KeysWithTheirOwnDescriptorAreGrantedToo) {
  const auto own = *SecurityDescriptor::FromSddl("O:BAG:BAD:(A;;KR;;;BU)(A;;KA;;;BA)");
  const auto protectedList = *SecurityDescriptor::FromSddl("O:BAG:BAD:P(A;;KR;;;BU)(A;;KA;;;BA)");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora\\Geschuetzt", "x", "1");
  machine_.Text(hkey::LocalMachine, "SOFTWARE\\Velmora2", "x", "1");
  ASSERT_TRUE(machine_.Store().Set(hkey::LocalMachine, clsVLMSortiva::kKey, own));
  ASSERT_TRUE(machine_.Store().Set(hkey::LocalMachine, "SOFTWARE\\Velmora\\Weg", own));
  ASSERT_TRUE(
      machine_.Store().Set(hkey::LocalMachine, "SOFTWARE\\Velmora\\Geschuetzt", protectedList));
  ASSERT_TRUE(machine_.Store().Set(hkey::LocalMachine, "SOFTWARE\\Velmora2", own));
  ASSERT_NE(Rights(clsVLMSortiva::kKey) & kKeyAllAccess, kKeyAllAccess);
  rights_.RegistryRights("T");
  EXPECT_EQ(Rights(clsVLMSortiva::kKey) & kKeyAllAccess, kKeyAllAccess);
  EXPECT_EQ(AccessCheck::EffectiveRights(
                machine_.Store().Get(hkey::LocalMachine, clsVLMSortiva::kKey), sids::Users()) &
                kKeyAllAccess,
            AccessCheck::EffectiveRights(own, sids::Users()) & kKeyAllAccess);
  for (const auto& [key, before] : {std::pair{"SOFTWARE\\Velmora\\Weg", own},
                                    std::pair{"SOFTWARE\\Velmora\\Geschuetzt", protectedList},
                                    std::pair{"SOFTWARE\\Velmora2", own}}) {
    EXPECT_EQ(machine_.Store().Get(hkey::LocalMachine, key).ToSddl(), before.ToSddl()) << key;
  }
  // Granting again adds nothing twice.
  const std::string granted =
      machine_.Store().Get(hkey::LocalMachine, clsVLMSortiva::kKey).ToSddl();
  rights_.RegistryRights("T");
  EXPECT_EQ(machine_.Store().Get(hkey::LocalMachine, clsVLMSortiva::kKey).ToSddl(), granted);
}

// The hive file keeps its mode; when others may write it already, nothing needs saying.
TEST_F(RightsMaintenanceTest, TheHiveFileIsNeverWidened) {
  const std::string hive = machine_.Root() + "/system.reg";
  const fs::perms before = fs::status(hive).permissions();
  rights_.RegistryRights("T");
  EXPECT_EQ(fs::status(hive).permissions(), before);
  EXPECT_EQ(ui_.Messages().size(), 1u);
  fs::permissions(hive, fs::perms::others_write, fs::perm_options::add);
  rights_.RegistryRights("T");
  EXPECT_EQ(ui_.Messages().size(), 1u);
}

TEST_F(RightsMaintenanceTest, AGrantThatCannotBeStoredIsToldSo) {
  machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
  rights_.RegistryRights("T");
  machine_.Disk().Heal();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0], std::string("VelmoraST|") + RightsMaintenance::kNotStored +
                                   "The key security of the machine could not be written.");
  EXPECT_NE(Rights(RightsMaintenance::kMakerKey) & kKeyAllAccess, kKeyAllAccess);

  // A machine without the maker's key.
  machine_.Registry().DeleteKey(hkey::LocalMachine, clsVLMSortiva::kKey);
  machine_.Registry().DeleteKey(hkey::LocalMachine, RightsMaintenance::kMakerKey);
  rights_.RegistryRights("T");
  EXPECT_TRUE(
      ui_.Messages().back().starts_with(std::string("VelmoraST|") + RightsMaintenance::kNotStored))
      << ui_.Messages().back();
  EXPECT_EQ(ui_.MainCaption(), "T");
}

}  // namespace
}  // namespace velmora
