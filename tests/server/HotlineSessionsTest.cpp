#include "HotlineSessions.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace velmora::server {
namespace {

constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kLifetime = 8 * 3600;

class HotlineSessionsTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  HotlineSessions sessions_{folder_.Path()};
};

// A token finds its account and form token until it expires or the user logs out; the index
// holds neither token.
TEST_F(HotlineSessionsTest, ATokenLastsUntilExpiryOrLogout) {
  const auto token = sessions_.Begin("anna", kNow);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->size(), 64u);
  const auto session = sessions_.Find(*token, kNow + 60);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->account, "anna");
  EXPECT_EQ(session->formToken.size(), 64u);
  EXPECT_NE(session->formToken, *token);
  EXPECT_EQ(testing::ReadFile(folder_.Path() + "/submissions.db").find(*token), std::string::npos);
  // Another server process on the same index knows the session.
  EXPECT_TRUE(HotlineSessions(folder_.Path()).Find(*token, kNow + 60));

  EXPECT_FALSE(sessions_.Find(*token, kNow + kLifetime));
  EXPECT_TRUE(sessions_.Find(*token, kNow + kLifetime - 1));
  sessions_.End(*token);
  EXPECT_FALSE(sessions_.Find(*token, kNow + 60));

  // A new password ends every session of the account, and only those.
  const auto first = sessions_.Begin("Anna", kNow);
  const auto second = sessions_.Begin("anna", kNow);
  const auto other = sessions_.Begin("bert", kNow);
  sessions_.EndAll("ANNA");
  EXPECT_FALSE(sessions_.Find(*first, kNow + 60));
  EXPECT_FALSE(sessions_.Find(*second, kNow + 60));
  EXPECT_TRUE(sessions_.Find(*other, kNow + 60));
  // Beyond ASCII too, as the accounts fold names.
  const auto upper = sessions_.Begin("JÖRG", kNow);
  sessions_.EndAll("Jörg");
  EXPECT_FALSE(sessions_.Find(*upper, kNow + 60));
}

// Each login gets a session of its own; a token that was never given, a changed one and an
// empty one find nothing.
TEST_F(HotlineSessionsTest, OnlyAGivenTokenFindsItsSession) {
  const auto first = sessions_.Begin("anna", kNow);
  const auto second = sessions_.Begin("anna", kNow);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_NE(sessions_.Find(*first, kNow)->formToken, sessions_.Find(*second, kNow)->formToken);
  std::string changed = *first;
  changed[0] = changed[0] == 'A' ? 'B' : 'A';
  for (const std::string& token : {changed, std::string(), std::string(64, '0')}) {
    EXPECT_FALSE(sessions_.Find(token, kNow)) << token;
  }
}

}  // namespace
}  // namespace velmora::server
