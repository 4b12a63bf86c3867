#include "platform/host/vlmUserCredentials.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/linux/PamCredentialCheck.h"

namespace velmora {
namespace {

// A throwaway local account, created for the test and removed afterwards (root only).
class ThrowawayAccount {
 public:
  ThrowawayAccount() : name_("vlmtest" + std::to_string(getpid())) {
    created_ =
        std::system(("useradd -M -s /usr/sbin/nologin " + name_ + " 2>/dev/null").c_str()) == 0 &&
        std::system(("echo '" + name_ + ":Richtig-123' | chpasswd").c_str()) == 0;
  }
  ~ThrowawayAccount() { std::system(("userdel " + name_ + " 2>/dev/null").c_str()); }

  bool Created() const { return created_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  bool created_ = false;
};

TEST(vlmUserCredentials, ChecksPasswordsOfLocalAccounts) {
  if (geteuid() != 0) GTEST_SKIP() << "creating a throwaway account needs root";
  ThrowawayAccount account;
  ASSERT_TRUE(account.Created());
  const PamCredentialCheck pam;
  const vlmUserCredentials credentials(pam, "BUERO-PC", "WORKGROUP");
  EXPECT_TRUE(credentials.SSPValidateUser(account.Name(), "", "Richtig-123"));
  EXPECT_TRUE(credentials.SSPValidateUser(account.Name(), ".", "Richtig-123"));
  EXPECT_TRUE(credentials.SSPValidateUser(account.Name(), "buero-pc", "Richtig-123"));
  EXPECT_TRUE(credentials.SSPValidateUser(account.Name(), "workgroup", "Richtig-123"));
  EXPECT_FALSE(credentials.SSPValidateUser(account.Name(), "", "falsch"));
  EXPECT_FALSE(credentials.SSPValidateUser(account.Name(), "OTHERDOMAIN", "Richtig-123"));
}

TEST(vlmUserCredentials, UnknownAccountsAndEmptyNamesFail) {
  const PamCredentialCheck pam;
  const vlmUserCredentials credentials(pam, "BUERO-PC", "WORKGROUP");
  EXPECT_FALSE(credentials.SSPValidateUser("no-such-account-here", "", "x"));
  EXPECT_FALSE(credentials.SSPValidateUser("", "", "x"));
}

}  // namespace
}  // namespace velmora
