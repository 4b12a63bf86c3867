#include "platform/host/vlmUserCredentials.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

#include "base/TextCompare.h"

namespace velmora {
namespace {

// The PAM service; without a file of its own in /etc/pam.d PAM uses "other".
constexpr const char* kService = "velmora";

// Answers every hidden prompt with the password and nothing else.
int Conversation(int count, const pam_message** messages, pam_response** responses, void* data) {
  auto* answers = static_cast<pam_response*>(std::calloc(count, sizeof(pam_response)));
  if (!answers) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) {
      answers[i].resp = strdup(static_cast<const char*>(data));
    }
  }
  *responses = answers;
  return PAM_SUCCESS;
}

}  // namespace

vlmUserCredentials::vlmUserCredentials(std::string hostName, std::string workgroup)
    : hostName_(std::move(hostName)), workgroup_(std::move(workgroup)) {}

bool vlmUserCredentials::SSPValidateUser(const std::string& User, const std::string& Domain,
                                         const std::string& Password) const {
  const bool localDomain = Domain.empty() || Domain == "." ||
                           CompareText(Domain, hostName_, TextCompareMode) == 0 ||
                           CompareText(Domain, workgroup_, TextCompareMode) == 0;
  if (!localDomain || User.empty()) return false;
  const pam_conv conversation{Conversation, const_cast<char*>(Password.c_str())};
  pam_handle_t* handle = nullptr;
  if (pam_start(kService, User.c_str(), &conversation, &handle) != PAM_SUCCESS) return false;
  const int result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
  pam_end(handle, result);
  return result == PAM_SUCCESS;
}

}  // namespace velmora
