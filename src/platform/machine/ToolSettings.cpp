#include "platform/machine/ToolSettings.h"

#include "base/Trim.h"
#include "platform/registry/Registry.h"

namespace velmora {

std::string ToolSettings::Read(const char* name, const char* fallback) const {
  vlmRegistry::Args args;
  args.KeyPath = kKey;
  args.MainKey = hkey::LocalMachine;
  args.WriteBack = 0;
  const std::string value(Trim(registry_.Value(name, fallback, args)));
  return value.empty() ? fallback : value;
}

std::string ToolSettings::ServiceServer() const {
  std::string server = Read("ServiceServer", "http://service.velmora.de");
  while (server.ends_with('/')) server.pop_back();
  return server;
}

std::string ToolSettings::Site(char letter) const {
  switch (letter) {
    case 'A':
      return Read("SiteA", "http://www.velmora.de");
    case 'B':
      return Read("SiteB", "http://www.web.de");
    case 'C':
      return Read("SiteC", "http://www.t-online.de");
    case 'D':
      return Read("SiteD", "http://www.google.de");
    case 'E':
      return Read("SiteE", "http://www.microsoft.com");
    default:
      return "";
  }
}

std::string ToolSettings::TAVDefaultServer() const {
  return Read("TAVDefaultServer", "http://online.velmora.de/tavportal/");
}

std::string ToolSettings::ReportSignatureKey() const {
  return Read("ReportSignatureKey", "VlmST-01");
}

std::string ToolSettings::DownloadPublicKey() const {
  return Read("DownloadPublicKey", "");
}

}  // namespace velmora
