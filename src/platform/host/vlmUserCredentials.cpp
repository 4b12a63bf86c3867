/*
 * Validates a user name and password through an injected CredentialCheck, but only for a domain
 * that names this machine: empty, ".", the host name or the workgroup, compared with CompareText
 * in TextCompareMode.
 */
#include "platform/host/vlmUserCredentials.h"

#include "base/TextCompare.h"

namespace velmora {

vlmUserCredentials::vlmUserCredentials(const CredentialCheck& check, std::string hostName,
                                       std::string workgroup)
    : check_(check), hostName_(std::move(hostName)), workgroup_(std::move(workgroup)) {}

bool vlmUserCredentials::SSPValidateUser(const std::string& User, const std::string& Domain,
                                         const std::string& Password) const {
  const bool localDomain = Domain.empty() || Domain == "." ||
                           CompareText(Domain, hostName_, TextCompareMode) == 0 ||
                           CompareText(Domain, workgroup_, TextCompareMode) == 0;
  // An empty user is refused before the check is asked, and a foreign domain is refused without
  // asking it at all.
  return localDomain && !User.empty() && check_.Accepts(User, Password);
}

}  // namespace velmora
