/*
 * Tests vlmNTMsg with a sender function injected in place of a network send: NetSendMessage splits
 * the recipient list, calls the sender once for each name and turns the code of the last call into
 * a status text, which zz_GetNetSendMessageStatus also gives on its own.
 */
#include "platform/host/vlmNTMsg.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(vlmNTMsg, SendsToEachRecipientAndReportsTheLast) {
  std::vector<std::string> sent;
  // The sender returns 2273 for pc2 and 0 for every other name.
  vlmNTMsg messages([&](const std::string& recipient, const std::string& message) {
    EXPECT_EQ(message, "Bitte neu starten");
    sent.push_back(recipient);
    return recipient == "pc2" ? 2273 : 0;
  });
  // The list is split at ';' and trimmed, and the empty entry after the last ';' is skipped; pc2
  // came last, so its 2273 picks the text.
  EXPECT_EQ(messages.NetSendMessage("pc1; pc2 ;", "Bitte neu starten"),
            "Send To: user or workstation was not found.");
  EXPECT_EQ(sent, (std::vector<std::string>{"pc1", "pc2"}));
  EXPECT_EQ(messages.NetSendMessage("pc1", "Bitte neu starten"),
            "The message was successfully sent.");
  // Had the sender been called, its check on the message would fail for "x", so a blank list
  // reaches no recipient at all.
  EXPECT_EQ(messages.NetSendMessage("  ", "x"), "Invalid parameter(s) have been specified.");
}

TEST(vlmNTMsg, StatusTexts) {
  const struct {
    int32_t code;
    const char* text;
  } cases[] = {
      {0, "The message was successfully sent."},
      {5, "Access to the computer denied."},
      {50, "Network request not supported."},
      {53, "Sent From: server name was not found."},
      {123, "Illegal character or malformed name."},
      {2136, "A general network error occurred."},
      {2250, "The network connection could not be found."},
      {9999, "Unknown error executing command."},
  };
  // A code outside the known ones, such as 9999, gives the generic unknown-error text.
  for (const auto& c : cases) EXPECT_EQ(vlmNTMsg::zz_GetNetSendMessageStatus(c.code), c.text);
}

}  // namespace
}  // namespace velmora
