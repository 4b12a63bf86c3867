/*
 * Sends one message to each recipient of a ";"-separated list through the injected Sender and
 * turns the resulting network code into a status text. Recipients and the remaining list are
 * trimmed at each step, and only the code of the last send is reported.
 */
#include "platform/host/vlmNTMsg.h"

#include <map>

#include "base/Trim.h"

namespace velmora {
namespace {

// The answer for a list that is empty after trimming; the table gives it the invalid-parameter
// text.
constexpr int32_t kInvalidParameter = 87;

}  // namespace

vlmNTMsg::vlmNTMsg(Sender sender) : sender_(std::move(sender)) {}

std::string vlmNTMsg::NetSendMessage(const std::string& SendTo, const std::string& Message) {
  std::string rest = std::string(Trim(SendTo));
  if (rest.empty()) return zz_GetNetSendMessageStatus(kInvalidParameter);
  int32_t code = kInvalidParameter;
  while (!rest.empty()) {
    const size_t separator = rest.find(';');
    // " a ; b " trims to "a ; b": the first pass sends to "a" and leaves "b", the second sends to
    // "b" and leaves "".
    const std::string recipient = std::string(Trim(std::string_view(rest).substr(0, separator)));
    rest = separator == std::string::npos
               ? ""
               : std::string(Trim(std::string_view(rest).substr(separator + 1)));
    // Each send overwrites code, so only the last recipient's result reaches the status text.
    code = sender_(recipient, Message);
  }
  return zz_GetNetSendMessageStatus(code);
}

std::string vlmNTMsg::zz_GetNetSendMessageStatus(int32_t Code) {
  static const std::map<int32_t, std::string> kTexts = {
      {0, "The message was successfully sent."},
      {5, "Access to the computer denied."},
      {50, "Network request not supported."},
      {53, "Sent From: server name was not found."},
      {87, "Invalid parameter(s) have been specified."},
      {123, "Illegal character or malformed name."},
      {2136, "A general network error occurred."},
      {2250, "The network connection could not be found."},
      {2273, "Send To: user or workstation was not found."},
  };
  const auto found = kTexts.find(Code);
  // Codes outside the table all share one generic text.
  return found == kTexts.end() ? "Unknown error executing command." : found->second;
}

}  // namespace velmora
