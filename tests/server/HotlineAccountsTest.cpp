#include "HotlineAccounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Index.h"
#include "codec/vlmCodeHex.h"
#include "db/Workgroup.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

using Login = HotlineAccounts::Login;
using Blob = std::vector<unsigned char>;

constexpr int64_t kNow = 1'800'000'000;

class HotlineAccountsTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  HotlineAccounts accounts_{folder_.Path()};
  std::string error_;
};

// The password is checked against its salted hash; the name in any case; the index holds
// neither the password nor anything that would give it away without the hash's work.
TEST_F(HotlineAccountsTest, APasswordIsStoredHashedAndChecked) {
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "127.0.0.1", kNow), Login::BadLogin);
  ASSERT_TRUE(accounts_.Add("anna", "geheim-2026", error_)) << error_;
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "127.0.0.1", kNow), Login::Valid);
  EXPECT_EQ(accounts_.Check("ANNA", "geheim-2026", "127.0.0.1", kNow), Login::Valid);
  EXPECT_EQ(accounts_.Check("anna", "Geheim-2026", "127.0.0.1", kNow), Login::BadLogin);
  EXPECT_EQ(accounts_.Check("berta", "geheim-2026", "127.0.0.1", kNow), Login::BadLogin);
  EXPECT_EQ(testing::ReadFile(folder_.Path() + "/submissions.db").find("geheim-2026"),
            std::string::npos);
  // A new password replaces the old one.
  ASSERT_TRUE(accounts_.Add("Anna", "anders-2027", error_)) << error_;
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "127.0.0.1", kNow), Login::BadLogin);
  EXPECT_EQ(accounts_.Check("anna", "anders-2027", "127.0.0.1", kNow), Login::Valid);
}

TEST_F(HotlineAccountsTest, NamesAndPasswordsThatAreRefused) {
  const std::pair<std::string, std::string> refused[] = {{"anna", "kurz"},
                                                         {"", "geheim-2026"},
                                                         {std::string(65, 'a'), "geheim-2026"},
                                                         {"an\nna", "geheim-2026"}};
  for (const auto& [name, password] : refused) {
    EXPECT_FALSE(accounts_.Add(name, password, error_)) << name;
    EXPECT_FALSE(error_.empty());
    EXPECT_EQ(accounts_.Check(name, password, "127.0.0.1", kNow), Login::BadLogin) << name;
  }
}

// Five failures within a quarter of an hour stop the account from that address, even with the
// right password; other addresses and other accounts go on; the limit ends with the window.
// Another connection to the same index (another server process) sees the same failures.
TEST_F(HotlineAccountsTest, FailedLoginsAreLimitedPerAccountAndAddress) {
  ASSERT_TRUE(accounts_.Add("anna", "geheim-2026", error_));
  ASSERT_TRUE(accounts_.Add("berta", "geheim-2026", error_));
  for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
    EXPECT_EQ(accounts_.Check("anna", "falsch", "10.0.0.7", kNow + i), Login::BadLogin);
  }
  HotlineAccounts other(folder_.Path());
  EXPECT_EQ(other.Check("Anna", "geheim-2026", "10.0.0.7", kNow + 10), Login::Limited);
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.8", kNow + 10), Login::Valid);
  EXPECT_EQ(accounts_.Check("berta", "geheim-2026", "10.0.0.7", kNow + 10), Login::Valid);
  // 15 minutes after the first failure one more attempt is allowed.
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.7", kNow + 15 * 60 - 1), Login::Limited);
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.7", kNow + 15 * 60), Login::Valid);
  // A success forgets the failures of its account and address.
  for (int i = 0; i < HotlineAccounts::kMaxFailures - 1; ++i) {
    accounts_.Check("anna", "falsch", "10.0.0.7", kNow + 16 * 60);
  }
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.7", kNow + 16 * 60), Login::Valid);
  EXPECT_EQ(accounts_.Check("anna", "falsch", "10.0.0.7", kNow + 16 * 60), Login::BadLogin);
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.7", kNow + 16 * 60), Login::Valid);
}

// Attempts at the same time, through connections of their own as from several server
// processes, count against the limit too: never more than the limit's wrong passwords are
// checked.
TEST_F(HotlineAccountsTest, AttemptsAtTheSameTimeCountToo) {
  ASSERT_TRUE(accounts_.Add("anna", "geheim-2026", error_));
  std::vector<Login> results(12);
  std::vector<std::thread> attackers;
  for (size_t i = 0; i < results.size(); ++i) {
    attackers.emplace_back([&, i] {
      HotlineAccounts own(folder_.Path());
      results[i] = own.Check("anna", "falsch-" + std::to_string(i), "10.0.0.9", kNow);
    });
  }
  for (auto& attacker : attackers) attacker.join();
  const auto bad = std::count(results.begin(), results.end(), Login::BadLogin);
  EXPECT_LE(bad, HotlineAccounts::kMaxFailures);
  EXPECT_EQ(bad + std::count(results.begin(), results.end(), Login::Limited),
            static_cast<long>(results.size()));
  EXPECT_EQ(accounts_.Check("anna", "geheim-2026", "10.0.0.9", kNow + 1),
            bad == HotlineAccounts::kMaxFailures ? Login::Limited : Login::Valid);
}

// Names beyond ASCII fold as logins fold them: an account taken over from the workgroup table
// of older stores, and one whose key a database's lower() made, log in in any case.
TEST(HotlineAccountsTakeOver, NamesBeyondAsciiKeepTheirLogin) {
  testing::TempFolder folder;
  std::string error;
  {
    HotlineAccounts accounts(folder.Path());
    ASSERT_TRUE(accounts.Add("Jörg", "ein-langes-kennwort", error)) << error;
  }
  const Blob salt(Workgroup::kSaltBytes, 7);
  const auto hash = Workgroup::Hash("noch-ein-kennwort", salt, Workgroup::kCostLog2);
  ASSERT_TRUE(hash);
  const auto hex = [](const Blob& bytes) {
    return vlmCodeHex().EnCodeB2S(Bytes(bytes.begin(), bytes.end()));
  };
  {
    const auto index = Index::Open(Index::Where(folder.Path()), "", "");
    // How older stores keyed "JÖRG" (lower() folds ASCII only), and "ÜBER" kept in the table
    // of the workgroup format.
    index->Execute("UPDATE hotline_accounts SET folded = 'jÖrg', name = 'JÖRG'");
    index->Execute(
        "CREATE TABLE Accounts (Name TEXT PRIMARY KEY COLLATE NOCASE, Salt BLOB, Hash BLOB, "
        "CostLog2 INTEGER)");
    index->Execute("INSERT INTO Accounts VALUES ('ÜBER', x'" + hex(salt) + "', x'" + hex(*hash) +
                   "', " + std::to_string(Workgroup::kCostLog2) + ")");
  }
  HotlineAccounts accounts(folder.Path());
  EXPECT_EQ(accounts.Check("jörg", "ein-langes-kennwort", "127.0.0.1", kNow), Login::Valid);
  EXPECT_EQ(accounts.Check("über", "noch-ein-kennwort", "127.0.0.1", kNow), Login::Valid);
  EXPECT_EQ(accounts.Names(), (std::vector<std::string>{"JÖRG", "ÜBER"}));
}

// A locked account is unlocked by its admin, for every address; a removed one logs in no more.
TEST_F(HotlineAccountsTest, UnlockAndRemove) {
  std::string error;
  ASSERT_TRUE(accounts_.Add("Jörg", "ein-langes-kennwort", error)) << error;
  for (const char* address : {"10.0.0.1", "10.0.0.2"}) {
    for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
      accounts_.Check("JÖRG", "falsch-falsch", address, kNow);
    }
    EXPECT_EQ(accounts_.Check("jörg", "ein-langes-kennwort", address, kNow), Login::Limited);
  }
  EXPECT_TRUE(HotlineAccounts(folder_.Path()).Unlock("JÖRG"));
  for (const char* address : {"10.0.0.1", "10.0.0.2"}) {
    EXPECT_EQ(accounts_.Check("jörg", "ein-langes-kennwort", address, kNow), Login::Valid);
  }
  EXPECT_FALSE(accounts_.Unlock("niemand"));
  EXPECT_TRUE(accounts_.Remove("jöRG"));
  EXPECT_EQ(accounts_.Check("Jörg", "ein-langes-kennwort", "10.0.0.1", kNow), Login::BadLogin);
  EXPECT_TRUE(accounts_.Names().empty());
  EXPECT_FALSE(accounts_.Remove("Jörg"));
}

// "VelmoraServer user add" reads the password from standard input, never from its arguments.
TEST(HotlineAccountsProgram, UserAddReadsThePasswordFromStandardInput) {
  testing::TempFolder folder;
  const std::string data = folder.Path() + "/data";
  const auto add = [&](const std::string& input) {
    std::ofstream(folder.Path() + "/input") << input;
    testing::ChildProcess::Options options;
    options.input = folder.Path() + "/input";
    options.output = folder.Path() + "/add.log";
    return testing::ChildProcess({VELMORA_SERVER, "user", "add", "hotline", "--data", data},
                                 options)
        .Wait(std::chrono::seconds(20));
  };
  EXPECT_EQ(add(""), 1);
  EXPECT_EQ(add("kurz\n"), 1);
  // A line ended as on Windows: the CR is no part of the password.
  ASSERT_EQ(add("geheim-2026\r\n"), 0) << testing::ReadFile(folder.Path() + "/add.log");
  HotlineAccounts accounts(data);
  EXPECT_EQ(accounts.Check("hotline", "geheim-2026", "127.0.0.1", kNow), Login::Valid);

  // The other verbs of the admin: list, unlock and remove by name.
  int calls = 0;
  const auto user = [&](const std::vector<std::string>& words) {
    const std::string log = folder.Path() + "/user" + std::to_string(++calls) + ".log";
    std::vector<std::string> command = {VELMORA_SERVER, "user"};
    command.insert(command.end(), words.begin(), words.end());
    command.insert(command.end(), {"--data", data});
    testing::ChildProcess::Options options;
    options.output = log;
    const auto code = testing::ChildProcess(command, options).Wait(std::chrono::seconds(20));
    return std::pair{code, testing::ReadFile(log)};
  };
  EXPECT_EQ(user({"list"}), std::pair(std::optional<int>(0), std::string("hotline\n")));
  EXPECT_EQ(user({"unlock", "HOTLINE"}).first, 0);
  EXPECT_EQ(user({"unlock", "niemand"}).first, 1);
  EXPECT_EQ(user({"remove", "hotline"}).first, 0);
  EXPECT_EQ(user({"list"}).second, "");
  EXPECT_EQ(user({"remove"}).first, 1);
}

}  // namespace
}  // namespace velmora::server
