#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HotlineSite.h"
#include "ServerApp.h"

namespace velmora::testing {

// The post server and the hotline's pages on one data folder, each on a free port of
// 127.0.0.1 (the hotline over TLS when given), with a hotline account; posts as the tool sends
// them.
class HotlineRig {
 public:
  static constexpr const char* kAccount = "anna";
  static constexpr const char* kPassword = "ein-langes-kennwort";
  static constexpr int kLoginsPerHour = 12;

  // Throws std::runtime_error when a server does not start.
  // The hotline trusts X-Forwarded-For from `trustedProxies` (the test's own address: it
  // poses as the proxy).
  HotlineRig(const std::string& dataFolder, std::function<int64_t()> now,
             const server::HttpDaemon::Tls* tls = nullptr,
             std::vector<std::string> trustedProxies = {"127.0.0.1"});
  ~HotlineRig();

  int SitePort() const { return sitePort_; }

  // The submission's number; 0 when the post was refused.
  int64_t Report(const std::string& utf8, const std::string& karomat = "4711",
                 const std::string& computer = "BUERO-PC");
  int64_t File(const std::string& name, const std::string& bytes);
  // Returns once the previews of the bitmaps posted so far are made.
  void DrainPreviews() { app_->DrainPreviews(); }

  // A bitmap of the given size, as a screenshot post carries it.
  static std::string Bitmap(int width, int height);

 private:
  int64_t Post(const std::vector<std::pair<std::string, std::string>>& fields);

  std::unique_ptr<server::ServerApp> app_;
  std::unique_ptr<server::HotlineSite> site_;
  int postPort_ = 0;
  int sitePort_ = 0;
};

}  // namespace velmora::testing
