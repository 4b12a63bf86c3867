/*
 * Tests the commands that widen the current user's proxy bypass list and clear a product's stored
 * proxy login. They run against a test machine's registry and disk, with a user who answers from a
 * script. The fixture reads and writes ProxyOverride under the maintenance class's settings key,
 * and reads each product's HTTPStdProxy value from the local-machine hive. Each command first asks
 * a question; when no answer is queued, that question counts as cancelled. Failures come from
 * making the disk's replace operation fail until Heal is called, and each test checks both the
 * text shown and that the stored value is unchanged.
 */
#include "maintenance/ProxyMaintenance.h"

#include <gtest/gtest.h>

#include "fixtures/TestMachine.h"
#include "platform/maker/GenStructure.h"
#include "platform/registry/vlmRegistry.h"
#include "products/clsVLMKaromat.h"
#include "products/clsVLMSortiva.h"
#include "support/ErrorLogSandbox.h"
#include "support/ProbeRig.h"
#include "support/ScriptedUi.h"
#include "support/ServicesRig.h"

namespace velmora {
namespace {

using Operation = testing::FailingFileSystem::Operation;

// The user's proxy settings and the products' stored proxy logins on a test machine, with a
// user who answers from a script.
class ProxyMaintenanceTest : public ::testing::Test {
 protected:
  // Returns nullopt when the value does not exist, so a missing value can be told apart from an
  // empty one; presence comes back through the Success flag, not through the returned text.
  std::optional<std::string> Override() {
    vlmRegistry registry(machine_.Registry());
    vlmRegistry::Args args;
    args.MainKey = hkey::CurrentUser;
    args.KeyPath = ProxyMaintenance::kSettingsKey;
    bool found = false;
    args.Success = &found;
    const std::string value = registry.Value("ProxyOverride", "", args);
    if (!found) return std::nullopt;
    return value;
  }
  void SetOverride(const std::string& value) {
    machine_.Text(hkey::CurrentUser, ProxyMaintenance::kSettingsKey, "ProxyOverride", value);
  }
  // Products keep their proxy record under the local-machine hive, while the bypass list lives
  // under the current user.
  std::string StoredProxy(const char* key) {
    vlmRegistry registry(machine_.Registry());
    vlmRegistry::Args args;
    args.MainKey = hkey::LocalMachine;
    args.KeyPath = key;
    return registry.Value("HTTPStdProxy", "", args);
  }

  // Members are built in declaration order: the rigs take the machine and host declared above
  // them, and the maintenance object needs the app and the probe services, so moving a field above
  // what it uses breaks construction.
  testing::ErrorLogSandbox sandbox_;
  testing::TestMachine machine_;
  testing::ServicesRig host_{machine_};
  clsInformation::Services information_ = host_.Information();
  testing::ProbeRig rig_{machine_, host_.fixedFacts, information_};
  testing::ScriptedUi ui_;
  ProxyMaintenance maintenance_{host_.App(), &rig_.Services()};
};

// Each case gives the bypass list before and after. An entry already matched by an existing one is
// not added, and matching ignores case and honours wildcards. So "*" keeps the list as it is, and
// "loc*" already covers local and localhost. A missing and an empty value both end with a leading
// separator.
TEST_F(ProxyMaintenanceTest, TheBypassListGainsWhatItDoesNotCoverYet) {
  const struct {
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {std::nullopt, ";local;localhost;127.0.0.1;<local>"},
      {"", ";local;localhost;127.0.0.1;<local>"},
      {"*.example;<LOCAL>", "*.example;<LOCAL>;local;localhost;127.0.0.1"},
      {"*", "*"},
      {"loc*", "loc*;127.0.0.1;<local>"},
      {"127.0.0.#", "127.0.0.#;local;localhost;<local>"},
      {"[a-z]ocal*;LOCALHOST", "[a-z]ocal*;LOCALHOST;127.0.0.1;<local>"},
  };
  for (const auto& test : cases) {
    // The missing case writes nothing, so it relies on the fresh fixture having no value yet; it
    // must stay first, because later cases leave their result behind.
    if (test.before) SetOverride(*test.before);
    // Two answers per run: one for the confirmation question and one for the completion message,
    // the pair checked after the loop.
    ui_.AnswerMessage(Ui::Answer::Ok);
    ui_.AnswerMessage(Ui::Answer::Ok);
    maintenance_.CorrectProxy();
    EXPECT_EQ(Override(), test.after) << test.before.value_or("(missing)");
    // A second run changes nothing.
    ui_.AnswerMessage(Ui::Answer::Ok);
    ui_.AnswerMessage(Ui::Answer::Ok);
    maintenance_.CorrectProxy();
    EXPECT_EQ(Override(), test.after);
  }
  // Only the first run's question and completion text are checked by position.
  EXPECT_EQ(ui_.Messages().at(0),
            "VelmoraST|Are you sure you want to bypass the proxy for localhost?");
  EXPECT_EQ(ui_.Messages().at(1), "VelmoraST|Proxy override for local host completed.");

  // AddToProxyBypass takes the entry by reference and lower-cases it before appending it after a
  // semicolon, so the caller sees the lowered entry afterwards.
  std::string list = "A;B";
  std::string entry = "LocalHost";
  ProxyMaintenance::AddToProxyBypass(list, entry);
  EXPECT_EQ(entry, "localhost");
  EXPECT_EQ(list, "A;B;localhost");
}

// With no answer queued the confirmation box counts as closed, so the command stops after its
// question: one message and no value written.
TEST_F(ProxyMaintenanceTest, CancelAndFailureChangeNothing) {
  maintenance_.CorrectProxy();  // the box is closed: cancel
  EXPECT_FALSE(Override());
  EXPECT_EQ(ui_.Messages().size(), 1u);

  // The user's hive cannot be written: the answer says so.
  SetOverride("x");
  // The failure is armed only around the one command and healed before the checks, so the
  // fixture's own reads work again.
  machine_.Disk().Fail(Operation::ReplaceWith, ENOSPC);
  ui_.AnswerMessage(Ui::Answer::Ok);
  maintenance_.CorrectProxy();
  machine_.Disk().Heal();
  EXPECT_TRUE(ui_.Messages().back().starts_with("VelmoraST|Proxy override for local host failed: "))
      << ui_.Messages().back();
  EXPECT_EQ(Override(), "x");
}

// A product's proxy record is a GenStructure text of named fields; deleting the login empties User
// and Password but keeps Server.
TEST_F(ProxyMaintenanceTest, AProductsProxyLoginIsDeleted) {
  std::string proxy;
  GenStructure::WriteField(proxy, "Server", "proxy.buero:3128");
  GenStructure::WriteField(proxy, "User", "anna");
  GenStructure::WriteField(proxy, "Password", "geheim");
  machine_.Text(hkey::LocalMachine, clsVLMSortiva::kKey, "HTTPStdProxy", proxy);
  machine_.Text(hkey::LocalMachine, clsVLMKaromat::kKey, "HTTPStdProxy", proxy);

  // No answer is queued, so only the question is shown and the record stays as written.
  maintenance_.DeleteProxy(ProxyMaintenance::Product::Sortiva);  // cancelled
  EXPECT_EQ(StoredProxy(clsVLMSortiva::kKey), proxy);
  ui_.AnswerMessage(Ui::Answer::Ok);
  maintenance_.DeleteProxy(ProxyMaintenance::Product::Sortiva);
  const std::string cleared = StoredProxy(clsVLMSortiva::kKey);
  EXPECT_EQ(GenStructure::ReadField(cleared, "Server"), "proxy.buero:3128");
  EXPECT_EQ(GenStructure::ReadField(cleared, "User"), "");
  EXPECT_EQ(GenStructure::ReadField(cleared, "Password"), "");
  EXPECT_EQ(ui_.Messages(),
            (std::vector<std::string>{
                "VelmoraST|Are you sure you want to delete your Sortiva proxy password?",
                "VelmoraST|Are you sure you want to delete your Sortiva proxy password?",
                "VelmoraST|Sortiva proxy password deleted."}));
  // The hourglass while the product's settings are changed, then the pointer before.
  EXPECT_EQ(ui_.Cursors(), (std::vector<Ui::Cursor>{Ui::Cursor::Busy, Ui::Cursor::Default}));

  // Only the prefix of the failure text is checked; the reason after the colon comes from the
  // failed write.
  machine_.Disk().Fail(Operation::ReplaceWith, EACCES);
  ui_.AnswerMessage(Ui::Answer::Ok);
  maintenance_.DeleteProxy(ProxyMaintenance::Product::Karomat);
  machine_.Disk().Heal();
  EXPECT_TRUE(
      ui_.Messages().back().starts_with("VelmoraST|Karomat proxy password could not be deleted: "))
      << ui_.Messages().back();
  // The record written at the start must survive the failed write unchanged.
  EXPECT_EQ(StoredProxy(clsVLMKaromat::kKey), proxy);

  ui_.AnswerMessage(Ui::Answer::Ok);
  // No record was written for Fluvero, yet the command still asks and reports the password as
  // deleted.
  maintenance_.DeleteProxy(ProxyMaintenance::Product::Fluvero);
  EXPECT_EQ(ui_.Messages().back(), "VelmoraST|Fluvero proxy password deleted.");
  EXPECT_EQ(ui_.Messages()[ui_.Messages().size() - 2],
            "VelmoraST|Are you sure you want to delete your Fluvero proxy password?");
}

}  // namespace
}  // namespace velmora
