/*
 * Runs Samba's command-line tools through HostProgram: `net usershare` to list, add and delete
 * shares, and `smbclient -M` to send a message. Every command starts with the program, then `-s`
 * and the settings file when one is set. Arguments go as separate words, never through a shell.
 * Success is judged by the exit code alone.
 */
#include "platform/linux/LinuxSamba.h"

#include "platform/linux/HostProgram.h"

namespace velmora {

bool LinuxSamba::Installed() const {
  // Only the net program is checked; smbclient is looked for separately in SendMessage.
  return HostProgram::IsExecutable(programs_.net);
}

std::vector<std::string> LinuxSamba::Command(const std::string& program) const {
  std::vector<std::string> words = {program};
  if (!settingsFile_.empty()) words.insert(words.end(), {"-s", settingsFile_});
  return words;
}

int LinuxSamba::UserShare(const std::vector<std::string>& arguments, std::string* output) const {
  std::vector<std::string> words = Command(programs_.net);
  words.push_back("usershare");
  words.insert(words.end(), arguments.begin(), arguments.end());
  auto result = HostProgram::Run(words, "");
  if (output) *output = std::move(result.output);
  return result.exitCode;
}

std::optional<std::string> LinuxSamba::UserShares() const {
  std::string output;
  // Without net, or on a nonzero exit, the answer is absent rather than an empty list.
  if (!Installed() || UserShare({"info"}, &output) != 0) return std::nullopt;
  return output;
}

bool LinuxSamba::AddUserShare(const std::string& name, const std::string& hostFolder,
                              const std::string& remark) const {
  // The share grants full control to S-1-1-0 and forbids guest access.
  return UserShare({"add", name, hostFolder, remark, "S-1-1-0:F", "guest_ok=n"}, nullptr) == 0;
}

bool LinuxSamba::DeleteUserShare(const std::string& name) const {
  return UserShare({"delete", name}, nullptr) == 0;
}

int32_t LinuxSamba::SendMessage(const std::string& recipient, const std::string& message) const {
  // A bare name is searched for in PATH; a name with a slash is used as given.
  const std::string client = programs_.client.find('/') == std::string::npos
                                 ? HostProgram::Find(programs_.client)
                                 : programs_.client;
  if (client.empty()) return kNotSupported;
  std::vector<std::string> words = Command(client);
  words.insert(words.end(), {"-M", recipient, "-N"});
  const auto result = HostProgram::Run(words, message);
  // A program that did not start means no messaging. Any nonzero exit after a start is reported as
  // an unknown recipient.
  if (!result.started) return kNotSupported;
  return result.exitCode == 0 ? kMessageSent : kRecipientNotFound;
}

}  // namespace velmora
