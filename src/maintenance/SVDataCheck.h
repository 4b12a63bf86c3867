#pragma once

#include <string>

#include "maintenance/DownloadCaption.h"
#include "net/vlmHTTP.h"
#include "platform/app/AppObjects.h"

namespace velmora {

// The product-management product's data directory: compared with the default the maker's web
// server keeps per customer number, aligned on either side, or chosen anew.
class SVDataCheck {
 public:
  // `http` is the main window's, whose downloads `progress` shows in its caption.
  SVDataCheck(AppObjects& app, vlmHTTP& http, DownloadCaption& progress)
      : app_(app), http_(http), progress_(progress) {}

  void CheckSVData();
  void SVDataChange();

 private:
  std::string Query(const std::string& customer, const std::string& path, bool setThis);
  std::string Read(const char* name) const;
  void Write(const char* name, const std::string& value) const;

  AppObjects& app_;
  vlmHTTP& http_;
  DownloadCaption& progress_;
};

}  // namespace velmora
