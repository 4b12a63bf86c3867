#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AddressQuota.h"
#include "FormRules.h"
#include "HotlineAccounts.h"
#include "HotlineSessions.h"
#include "HttpDaemon.h"
#include "SubmissionPages.h"

namespace velmora::server {

// The hotline's web pages under /hotline/, on a listen address of their own: login and
// logout, and for a logged-in session the submissions (SubmissionPages). Sessions live in a
// cookie that only the hotline's pages over HTTPS see; every form that changes something
// carries the session's form token (the login form one of its own); every answer forbids
// scripts, framing and guessing of content types. Opened on a data folder whose index the
// submissions' store has made.
class HotlineSite {
 public:
  struct Options {
    std::string dataFolder = "velmora-data";
    std::string database;  // the index on a database server (see Index::Where)
    HttpDaemon::Limits limits = DefaultLimits();
    // Seconds since the epoch; tests set the clock.
    std::function<int64_t()> now;
    // Behind a TLS proxy every client comes from the proxy's address: for requests from these
    // addresses (and only these) the client's address is the last one of X-Forwarded-For,
    // which the proxy adds. Anyone else could write any address there.
    std::vector<std::string> trustedProxies;
    // Login attempts one client address may make per hour, before any reaches the index.
    uint64_t loginsPerHour = 300;
  };
  static HttpDaemon::Limits DefaultLimits();

  static constexpr const char* kSessionCookie = "__Host-hotline-session";
  static constexpr const char* kLoginCookie = "__Host-hotline-login";

  // Throws std::runtime_error when the index cannot be opened.
  explicit HotlineSite(Options options);
  ~HotlineSite();

  // Serves on an IPv4 address and port (0: a free one), over TLS when given; the port, or 0.
  int Listen(const std::string& host, int port, const HttpDaemon::Tls* tls = nullptr);
  void Stop();

  // The answer to one request.
  HttpResponse Dispatch(const HttpRequest& request);

  // The value of a cookie the request carries; empty when it has none of that name.
  static std::string Cookie(const HttpRequest& request, const std::string& name);

 private:
  HttpResponse LoginPage(const HttpRequest& request, int status, const std::string& message);
  HttpResponse Login(const HttpRequest& request);
  HttpResponse Logout(const HttpRequest& request, const HotlineSessions::Session& session);
  HttpResponse Page(const SubmissionPages::Page& page, const HotlineSessions::Session& session);
  const FormRules* Rules(const HttpRequest& request) const;
  int64_t Now() const;
  std::string ClientAddress(const HttpRequest& request) const;

  Options options_;
  HotlineAccounts accounts_;
  HotlineSessions sessions_;
  SubmissionPages pages_;
  AddressQuota logins_;
  FormRules loginRules_;
  FormRules logoutRules_;
  HttpDaemon daemon_;
};

}  // namespace velmora::server
