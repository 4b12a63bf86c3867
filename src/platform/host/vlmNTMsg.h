#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

// Short pop-up messages to workstations of the local network, through Samba's WinPopup
// messaging (smbclient -M) where it is installed.
class vlmNTMsg {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
  };
  EventList Events;

  // Sends one message to one recipient and answers with a Windows network code.
  using Sender = std::function<int32_t(const std::string& recipient, const std::string& message)>;

  // The default sender runs smbclient; without it every send answers 50 (not supported).
  explicit vlmNTMsg(Sender sender = SmbClientSender());

  // Recipients separated by ";"; the status text of the last send.
  std::string NetSendMessage(const std::string& SendTo, const std::string& Message);

  static std::string zz_GetNetSendMessageStatus(int32_t Code);
  static Sender SmbClientSender();

 private:
  Sender sender_;
};

}  // namespace velmora
