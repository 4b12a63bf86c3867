#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// Short pop-up messages to workstations of the local network, through Samba's WinPopup
// messaging where it is installed (HostSamba::SendMessage).
class vlmNTMsg {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // Sends one message to one recipient and answers with a Windows network code.
  using Sender = std::function<int32_t(const std::string& recipient, const std::string& message)>;

  explicit vlmNTMsg(Sender sender);

  // Recipients separated by ";"; the status text of the last send.
  std::string NetSendMessage(const std::string& SendTo, const std::string& Message);

  static std::string zz_GetNetSendMessageStatus(int32_t Code);

 private:
  Sender sender_;
};

}  // namespace velmora
