#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/registry/Registry.h"

namespace velmora {

// How the machine sends web requests: straight to the host or through a proxy, as the
// browser settings of the machine say, else as the host's http_proxy and no_proxy say.
class ProxyConfig {
 public:
  // Access types, numbered as the platform numbers them.
  static constexpr int32_t kDirect = 1;
  static constexpr int32_t kProxy = 3;

  int32_t accessType = kDirect;
  // "host:port" for every protocol, or per protocol: "http=host:port;https=host:port".
  std::string server;
  // Hosts reached directly, ";"-separated, "*" as wildcard, "<local>" for names without a dot.
  std::string bypass;
  // Not 0: the settings could not be read (a Windows error code).
  int32_t queryError = 0;

  // The proxy a plain-HTTP request to `host` goes through; empty when it goes direct.
  std::string ProxyFor(const std::string& host) const;

  using Variables = std::function<std::string(const char*)>;
  // The browser settings of the machine's current user, else the host's variables.
  static ProxyConfig FromMachine(Registry& registry, const Variables& variable);
  static ProxyConfig FromEnvironment(const Variables& variable);
};

}  // namespace velmora
