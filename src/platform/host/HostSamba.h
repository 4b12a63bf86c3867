#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Samba's tools on this host: the user shares that any user may manage, and pop-up messages
// to other computers.
class HostSamba {
 public:
  // Answers of SendMessage, as Windows network codes.
  static constexpr int32_t kMessageSent = 0;
  static constexpr int32_t kNotSupported = 50;
  static constexpr int32_t kRecipientNotFound = 2273;

  virtual ~HostSamba() = default;

  // Whether the tool that manages user shares is installed.
  virtual bool Installed() const = 0;
  // The user shares as an INI text, a section per share with "path" and "comment"; nothing
  // when they could not be listed.
  virtual std::optional<std::string> UserShares() const = 0;
  // A share of a host folder that everyone may fully use, without guest access.
  virtual bool AddUserShare(const std::string& name, const std::string& hostFolder,
                            const std::string& remark) const = 0;
  virtual bool DeleteUserShare(const std::string& name) const = 0;
  // A WinPopup message to a computer or user of the local network.
  virtual int32_t SendMessage(const std::string& recipient, const std::string& message) const = 0;
};

}  // namespace velmora
