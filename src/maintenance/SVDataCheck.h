#pragma once

#include <string>

#include "net/vlmHTTP.h"
#include "platform/registry/Registry.h"

namespace velmora {

// The product-management product's data directory: compared with the default the maker's web
// server keeps per customer number, aligned on either side, or chosen anew.
class SVDataCheck {
 public:
  SVDataCheck(Registry& registry, vlmHTTP::ProxySource proxy)
      : registry_(registry), proxy_(std::move(proxy)) {}

  void CheckSVData();
  void SVDataChange();

 private:
  std::string Query(const std::string& customer, const std::string& path, bool setThis) const;
  std::string Read(const char* name) const;
  void Write(const char* name, const std::string& value) const;

  Registry& registry_;
  vlmHTTP::ProxySource proxy_;
};

}  // namespace velmora
