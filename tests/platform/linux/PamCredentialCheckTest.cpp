#include "platform/linux/PamCredentialCheck.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/vlmUserCredentials.h"

namespace velmora {
namespace {

// The accounts of these tests exist only inside this program: the host's account database
// and its PAM rules are replaced by test doubles of their own (see main).
TEST(PamCredentialCheck, TheAccountsExistOnlyForTheTest) {
  const passwd* erika = getpwnam("vlmtest-erika");
  ASSERT_NE(erika, nullptr) << "the account database is not the test's";
  EXPECT_EQ(erika->pw_uid, 47110u);
  EXPECT_EQ(getpwnam("root"), nullptr);
}

TEST(PamCredentialCheck, ChecksThePasswordOfAnAccount) {
  const PamCredentialCheck pam;
  const struct {
    const char* user;
    const char* password;
    bool accepted;
  } cases[] = {
      {"vlmtest-erika", "Richtig-123", true},    {"vlmtest-erika", "richtig-123", false},
      {"vlmtest-erika", "Richtig-123 ", false},  {"vlmtest-erika", "", false},
      {"vlmtest-otto", "Geheim \xC3\xBC", true}, {"vlmtest-otto", "Richtig-123", false},
      {"vlmtest-niemand", "Richtig-123", false}, {"", "Richtig-123", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pam.Accepts(c.user, c.password), c.accepted) << c.user << " " << c.password;
  }
}

TEST(PamCredentialCheck, TheLocalDomainRulesOnTop) {
  const PamCredentialCheck pam;
  const vlmUserCredentials credentials(pam, "BUERO-PC", "WORKGROUP");
  EXPECT_TRUE(credentials.SSPValidateUser("vlmtest-erika", "buero-pc", "Richtig-123"));
  EXPECT_FALSE(credentials.SSPValidateUser("vlmtest-erika", "OTHERDOMAIN", "Richtig-123"));
}

}  // namespace
}  // namespace velmora

// The program starts itself again with the wrapper libraries preloaded and pointed at the
// test's accounts (TEST_ACCOUNTS): PAM's rules for the service come from there, with a module
// that checks passwords against a file, and so do the account and group databases.
int main(int argc, char** argv) {
  if (std::getenv("PAM_WRAPPER") == nullptr) {
    setenv("LD_PRELOAD", PAM_WRAPPER_LIBRARY ":" NSS_WRAPPER_LIBRARY, 1);
    setenv("PAM_WRAPPER", "1", 1);
    setenv("PAM_WRAPPER_SERVICE_DIR", TEST_ACCOUNTS "/services", 1);
    setenv("NSS_WRAPPER_PASSWD", TEST_ACCOUNTS "/passwd", 1);
    setenv("NSS_WRAPPER_GROUP", TEST_ACCOUNTS "/group", 1);
    execv("/proc/self/exe", argv);
    std::perror("starting the credential tests again");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
