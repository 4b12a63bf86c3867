#pragma once

#include <string>

#include "net/vlmHTTP.h"
#include "platform/app/AppObjects.h"

namespace velmora {

// The product-management product's data directory: compared with the default the maker's web
// server keeps per customer number, aligned on either side, or chosen anew.
class SVDataCheck {
 public:
  SVDataCheck(AppObjects& app, vlmHTTP::ProxySource proxy) : app_(app), proxy_(std::move(proxy)) {}

  void CheckSVData();
  void SVDataChange();

 private:
  std::string Query(const std::string& customer, const std::string& path, bool setThis) const;
  std::string Read(const char* name) const;
  void Write(const char* name, const std::string& value) const;

  AppObjects& app_;
  vlmHTTP::ProxySource proxy_;
};

}  // namespace velmora
