/*
 * Checks Accounts, which reads the host's Samba, Kerberos and SSSD settings texts, supplied here
 * by FixedSettingsFiles, together with the real host's account database. From these it reports
 * whether the machine is in a workgroup or a domain, the join name, the domain controller, and the
 * local and domain groups of a user. Each case refills the same files_ object and builds a fresh
 * Accounts from it.
 */
#include "platform/host/Accounts.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "support/FixedSettingsFiles.h"
#include "support/RealHost.h"

namespace velmora {
namespace {

class AccountsTest : public ::testing::Test {
 protected:
  // Replaces all three texts and returns files_ itself, so every Accounts built afterwards sees
  // the latest texts.
  const HostSettingsFiles& Files(const std::string& samba, const std::string& kerberos,
                                 const std::string& sssd) {
    using Which = HostSettingsFiles::Which;
    files_.texts = {{Which::Samba, samba}, {Which::Kerberos, kerberos}, {Which::Sssd, sssd}};
    return files_;
  }

  testing::FixedSettingsFiles files_;
  std::unique_ptr<HostAccounts> host_ = testing::RealHost::Accounts();
};

TEST_F(AccountsTest, JoinInformation) {
  const struct {
    std::string samba;
    std::string kerberos;
    std::string sssd;
    int status;
    std::string name;
    std::string controller;
  } cases[] = {
      {"", "", "", Accounts::kWorkgroup, "WORKGROUP", ""},
      {"[global]\n  workgroup = BUERO\n", "", "", Accounts::kWorkgroup, "BUERO", ""},
      {"[global]\nworkgroup = VELMORA\nsecurity = ADS\n",
       "[libdefaults]\n default_realm = VELMORA.LAN\n[realms]\n VELMORA.LAN = {\n  kdc = "
       "dc1.velmora.lan:88\n }\n",
       "", Accounts::kDomain, "VELMORA.LAN", "\\\\dc1.velmora.lan"},
      {"[global]\nsecurity = user\n", "[libdefaults]\ndefault_realm = X.LAN\n", "",
       Accounts::kWorkgroup, "WORKGROUP", ""},
      {"", "", "[sssd]\ndomains = corp.example, other\n", Accounts::kDomain, "corp.example", ""},
      {"[share]\nworkgroup = NOT-GLOBAL\n", "", "", Accounts::kWorkgroup, "WORKGROUP", ""},
  };
  // A domain follows from security = ADS with a default realm, which gives the realm as name and
  // "\\" plus the kdc host without its port. It also follows from an SSSD domains line alone,
  // which gives the first entry. A workgroup outside [global] is ignored, and the default is
  // WORKGROUP.
  for (const auto& c : cases) {
    const Accounts accounts(*host_, Files(c.samba, c.kerberos, c.sssd));
    EXPECT_EQ(accounts.JoinStatus(), c.status) << c.samba << c.kerberos << c.sssd;
    EXPECT_EQ(accounts.JoinName(), c.name);
    EXPECT_EQ(accounts.DomainControllerName(), c.controller);
  }
}

TEST_F(AccountsTest, GroupsOfTheUser) {
  // The process's own user is used, so the test needs no fixed account.
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const group* primary = getgrgid(me->pw_gid);
  ASSERT_NE(primary, nullptr);
  const Accounts workgroup(*host_, Files("", "", ""));
  const auto groups = workgroup.LocalGroups(me->pw_name);
  EXPECT_NE(std::find(groups.begin(), groups.end(), primary->gr_name), groups.end());
  // A workgroup machine has no domain groups. With an SSSD domain, the domain groups equal the
  // local ones.
  EXPECT_TRUE(workgroup.DomainGroups(me->pw_name).empty());
  EXPECT_TRUE(workgroup.LocalGroups("no-such-user-here").empty());
  const Accounts domain(*host_, Files("", "", "[sssd]\ndomains = corp\n"));
  EXPECT_EQ(domain.DomainGroups(me->pw_name), groups);
}

}  // namespace
}  // namespace velmora
