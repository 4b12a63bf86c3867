/*
 * Checks a user's password through PAM. Accepts starts a transaction for the service,
 * authenticates without messages, and ends the transaction on scope exit. The password reaches PAM
 * only as the data pointer of the conversation callback.
 */
#include "platform/linux/PamCredentialCheck.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace velmora {
namespace {

constexpr const char* kService = "velmora";

// Answers every hidden prompt with the password and nothing else.
int Conversation(int count, const pam_message** messages, pam_response** responses, void* data) {
  // Zeroed memory leaves a null answer for every prompt that is not a hidden one.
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

// Ends the PAM transaction with the last result when it goes out of scope.
class PamTransaction {
 public:
  PamTransaction(const std::string& user, const pam_conv& conversation) {
    // A failed start leaves the handle null, so Authenticate returns false and the destructor ends
    // nothing.
    if (pam_start(kService, user.c_str(), &conversation, &handle_) != PAM_SUCCESS) {
      handle_ = nullptr;
    }
  }
  ~PamTransaction() {
    // pam_end gets the last result, or PAM_SUCCESS when Authenticate never ran.
    if (handle_) pam_end(handle_, result_);
  }
  PamTransaction(const PamTransaction&) = delete;
  PamTransaction& operator=(const PamTransaction&) = delete;

  bool Authenticate() {
    if (!handle_) return false;
    // PAM_DISALLOW_NULL_AUTHTOK refuses an empty password. PAM_SILENT asks modules to print
    // nothing.
    result_ = pam_authenticate(handle_, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    return result_ == PAM_SUCCESS;
  }

 private:
  pam_handle_t* handle_ = nullptr;
  int result_ = PAM_SUCCESS;
};

}  // namespace

bool PamCredentialCheck::Accepts(const std::string& user, const std::string& password) const {
  // password outlives the transaction, so the pointer stays valid for every prompt.
  const pam_conv conversation{Conversation, const_cast<char*>(password.c_str())};
  PamTransaction transaction(user, conversation);
  return transaction.Authenticate();
}

}  // namespace velmora
