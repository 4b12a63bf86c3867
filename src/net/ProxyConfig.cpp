/*
 * Works out the proxy for plain-HTTP requests. It reads the current user's Internet Settings
 * (ProxyEnable, ProxyServer, ProxyOverride) first and falls back to the http_proxy and no_proxy
 * variables. It translates no_proxy into the same ";"-separated bypass form. ProxyFor then applies
 * the bypass list and picks the server entry for http.
 */
#include "net/ProxyConfig.h"

#include <utility>
#include <vector>

#include "base/TextCompare.h"
#include "base/Trim.h"
#include "platform/files/PathMap.h"
#include "platform/machine/MachineSettings.h"

namespace velmora {
namespace {

constexpr const char* kInternetSettings =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> items;
  size_t start = 0;
  // The bound uses <= rather than < so that the text after the last separator is still read. For
  // "a; ;b;" the result is {"a", "b"}, because blank items are trimmed away and dropped.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string item(Trim(std::string_view(text).substr(start, end - start)));
    if (!item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

bool Bypassed(const std::string& bypass, const std::string& host) {
  for (const auto& entry : Split(bypass, ';')) {
    if (CompareText(entry, "<local>", TextCompareMode) == 0) {
      // A host with neither a dot nor a colon counts as local; the colon keeps IPv6 literals out.
      if (host.find('.') == std::string::npos && host.find(':') == std::string::npos) return true;
    } else if (PathMap::WildcardMatch(entry, host)) {
      return true;
    }
  }
  return false;
}

// no_proxy names domains with their sub-domains: "example.org" and ".example.org" both cover
// "example.org" and "www.example.org".
std::string BypassFromNoProxy(const std::string& noProxy) {
  std::string bypass;
  for (auto entry : Split(noProxy, ',')) {
    // A lone "*" bypasses every host, so the other entries no longer matter.
    if (entry == "*") return "*";
    while (!entry.empty() && (entry.front() == '.' || entry.front() == '*')) entry.erase(0, 1);
    if (entry.empty()) continue;
    // ".example.org" becomes "example.org;*.example.org".
    bypass += (bypass.empty() ? "" : ";") + entry + ";*." + entry;
  }
  return bypass;
}

std::string FirstSet(const ProxyConfig::Variables& variable, const char* lower, const char* upper) {
  std::string value = variable(lower);
  // The lower-case name wins; the upper-case one is read only when the lower-case value is empty.
  return value.empty() ? variable(upper) : value;
}

}  // namespace

std::string ProxyConfig::ProxyFor(const std::string& host) const {
  if (accessType != kProxy || Bypassed(bypass, host)) return "";
  const std::vector<std::string> entries = Split(server, ';');
  // Without any "=", the first entry serves every protocol: "p:8080;q:81" yields "p:8080". With
  // "=", only an "http=" entry counts, so "https=q:443" alone yields "".
  if (server.find('=') == std::string::npos) return entries.empty() ? "" : entries.front();
  for (const auto& entry : entries) {
    const size_t equals = entry.find('=');
    if (equals != std::string::npos &&
        CompareText(std::string(Trim(std::string_view(entry).substr(0, equals))), "http",
                    TextCompareMode) == 0) {
      return std::string(Trim(std::string_view(entry).substr(equals + 1)));
    }
  }
  return "";
}

ProxyConfig ProxyConfig::FromEnvironment(const Variables& variable) {
  ProxyConfig config;
  config.server = FirstSet(variable, "http_proxy", "HTTP_PROXY");
  // Without http_proxy, accessType stays kDirect and no_proxy is not read.
  if (config.server.empty()) return config;
  config.accessType = kProxy;
  config.bypass = BypassFromNoProxy(FirstSet(variable, "no_proxy", "NO_PROXY"));
  return config;
}

ProxyConfig ProxyConfig::FromMachine(Registry& registry, const Variables& variable) {
  const int32_t opened = registry.OpenKey(hkey::CurrentUser, kInternetSettings);
  // A missing key is not an error here; reading on then finds no server and falls back to the
  // environment.
  if (opened != winerror::Success && opened != winerror::FileNotFound) {
    ProxyConfig failed = FromEnvironment(variable);
    failed.queryError = opened;
    return failed;
  }
  const std::string server =
      MachineSettings::Text(registry, hkey::CurrentUser, kInternetSettings, "ProxyServer");
  const auto enabled =
      MachineSettings::Dword(registry, hkey::CurrentUser, kInternetSettings, "ProxyEnable");
  // A missing or zero ProxyEnable, or an empty server, hands over to the environment variables.
  if (enabled.value_or(0) == 0 || server.empty()) return FromEnvironment(variable);
  ProxyConfig config;
  config.accessType = kProxy;
  config.server = server;
  config.bypass =
      MachineSettings::Text(registry, hkey::CurrentUser, kInternetSettings, "ProxyOverride");
  return config;
}

}  // namespace velmora
