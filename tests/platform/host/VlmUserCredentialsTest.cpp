#include "platform/host/vlmUserCredentials.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Accepts one account and writes down what it was asked.
class OneAccount : public CredentialCheck {
 public:
  bool Accepts(const std::string& user, const std::string& password) const override {
    asked.push_back(user + ":" + password);
    return user == "erika" && password == "Richtig-123";
  }
  mutable std::vector<std::string> asked;
};

// The account check is asked only for a local domain and a name; its answer is the result.
TEST(vlmUserCredentials, LocalDomainsOnly) {
  const struct {
    const char* user;
    const char* domain;
    const char* password;
    bool valid;
    bool asked;
  } cases[] = {
      {"erika", "", "Richtig-123", true, true},
      {"erika", ".", "Richtig-123", true, true},
      {"erika", "buero-pc", "Richtig-123", true, true},
      {"erika", "Workgroup", "Richtig-123", true, true},
      {"erika", "", "falsch", false, true},
      {"otto", "", "Richtig-123", false, true},
      {"erika", "OTHERDOMAIN", "Richtig-123", false, false},
      {"erika", "BUERO-PC.", "Richtig-123", false, false},
      {"", "", "Richtig-123", false, false},
  };
  for (const auto& c : cases) {
    OneAccount accounts;
    const vlmUserCredentials credentials(accounts, "BUERO-PC", "WORKGROUP");
    EXPECT_EQ(credentials.SSPValidateUser(c.user, c.domain, c.password), c.valid)
        << c.user << "@" << c.domain;
    EXPECT_EQ(accounts.asked.size(), c.asked ? 1u : 0u) << c.user << "@" << c.domain;
  }
}

}  // namespace
}  // namespace velmora
