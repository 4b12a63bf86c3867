#include "HotlineSite.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "HotlinePage.h"

namespace velmora::server {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kCookieAttributes = "; Path=/; Secure; HttpOnly; SameSite=Strict";
constexpr int kLoginFormSeconds = 3600;

// What NewToken makes: 64 hexadecimal digits.
bool IsToken(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
         });
}

bool SameToken(const std::string& given, const std::string& expected) {
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::string SetCookie(const std::string& name, const std::string& value, int64_t seconds) {
  return name + "=" + value + kCookieAttributes + "; Max-Age=" + std::to_string(seconds);
}

HttpResponse Html(int status, const std::string& page) {
  return HttpResponse::Text(status, page, kHtml);
}

HttpResponse Redirect(const std::string& to) {
  HttpResponse response =
      Html(303, HotlinePage::Frame("Weiterleitung", "<p><a href=\"" + to + "\">Weiter</a></p>"));
  response.headers.emplace_back("Location", to);
  return response;
}

}  // namespace

// Sized so that staff reach their pages while many addresses hold slow heads: a table that
// heads from 160 addresses cannot fill, a head deadline (from the connection's start, the TLS
// handshake included) that a browser meets easily, and as many heads from one address as a
// browser opens connections at once.
HttpDaemon::Limits HotlineSite::DefaultLimits() {
  HttpDaemon::Limits limits;
  limits.connections = 1000;
  limits.connectionsPerAddress = 16;
  limits.headSeconds = 5;
  limits.headsPerAddress = 6;
  limits.threads = 2;
  limits.workers = 8;
  limits.queued = 256;
  limits.maxBodyBytes = 16u << 10;
  return limits;
}

HotlineSite::HotlineSite(Options options)
    : options_(std::move(options)),
      accounts_({options_.dataFolder, options_.database}),
      sessions_({options_.dataFolder, options_.database}),
      pages_({options_.dataFolder, options_.database}),
      logins_(options_.loginsPerHour),
      daemon_(
          options_.limits, [this](const HttpRequest& request) { return Dispatch(request); },
          {[this](const HttpRequest& request) { return Rules(request); }, options_.dataFolder,
           64u << 10, 4u << 20, 0},
          // Every page reads the index or checks a password: on workers.
          [](const HttpRequest&) { return true; }) {
  // Every answer, the daemon's own refusals too: no script, no frame around the pages, no
  // guessing of types, no caching of what a session saw, no address handed to another site.
  daemon_.AddHeader("Content-Security-Policy", "default-src 'self'; script-src 'none'");
  daemon_.AddHeader("X-Content-Type-Options", "nosniff");
  daemon_.AddHeader("X-Frame-Options", "DENY");
  daemon_.AddHeader("Referrer-Policy", "no-referrer");
  daemon_.AddHeader("Cache-Control", "no-store");
  loginRules_.fields["name"] = {256};
  loginRules_.fields["password"] = {1024};
  loginRules_.fields["form_token"] = {128};
  logoutRules_.fields["form_token"] = {128};
}

HotlineSite::~HotlineSite() {
  daemon_.Stop();
}

int HotlineSite::Listen(const std::string& host, int port, const HttpDaemon::Tls* tls) {
  if (tls) daemon_.AddHeader("Strict-Transport-Security", "max-age=31536000");
  return daemon_.Listen(host, port, tls);
}

void HotlineSite::Stop() {
  daemon_.Stop();
}

int64_t HotlineSite::Now() const {
  return options_.now ? options_.now() : static_cast<int64_t>(std::time(nullptr));
}

std::string HotlineSite::ClientAddress(const HttpRequest& request) const {
  // A proxy may add a line of its own instead of extending the client's: the last address of
  // all lines is the one the proxy saw.
  std::string forwarded;
  for (const std::string& line : request.Values("X-Forwarded-For")) forwarded += "," + line;
  const auto& proxies = options_.trustedProxies;
  const bool proxy =
      std::find(proxies.begin(), proxies.end(), request.remoteAddress) != proxies.end();
  if (!proxy || forwarded.empty()) return request.remoteAddress;
  const size_t comma = forwarded.rfind(',');
  std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
  last.erase(0, last.find_first_not_of(' '));
  last.erase(last.find_last_not_of(' ') + 1);
  // What is no address counts as the proxy's own.
  in6_addr parsed{};
  const bool address = inet_pton(AF_INET, last.c_str(), &parsed) == 1 ||
                       inet_pton(AF_INET6, last.c_str(), &parsed) == 1;
  return address ? last : request.remoteAddress;
}

const FormRules* HotlineSite::Rules(const HttpRequest& request) const {
  if (request.method != "POST") return nullptr;
  if (request.path == "/hotline/login") return &loginRules_;
  if (request.path == "/hotline/logout") return &logoutRules_;
  return nullptr;
}

std::string HotlineSite::Cookie(const HttpRequest& request, const std::string& name) {
  const std::string header = request.Header("Cookie");
  std::string_view cookies = header;
  while (!cookies.empty()) {
    const size_t end = cookies.find(';');
    std::string_view pair = cookies.substr(0, end);
    cookies.remove_prefix(end == std::string_view::npos ? cookies.size() : end + 1);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    if (pair.starts_with(name + "=")) return std::string(pair.substr(name.size() + 1));
  }
  return {};
}

HttpResponse HotlineSite::Dispatch(const HttpRequest& request) {
  const bool get = request.method == "GET" || request.method == "HEAD";
  const std::string& path = request.path;
  if (!get && request.method != "POST") {
    return Html(405,
                HotlinePage::Frame("Nicht erlaubt", "<p>Diese Anfrage wird nicht angenommen.</p>"));
  }
  if (get && path == "/hotline") return Redirect("/hotline/");
  if (get && path == "/hotline/hotline.css") {
    return HttpResponse::Text(200, HotlinePage::Style(), "text/css; charset=utf-8");
  }
  if (path == "/hotline/login") return get ? LoginPage(request, 200, "") : Login(request);
  const std::string token = Cookie(request, kSessionCookie);
  const auto session = token.empty() ? std::nullopt : sessions_.Find(token, Now());
  if (!session) {
    if (get && path.starts_with("/hotline/")) return Redirect("/hotline/login");
    return LoginPage(request, 403, "Bitte melden Sie sich an.");
  }
  if (!get) {
    if (path == "/hotline/logout") return Logout(request, *session);
    return Html(404, HotlinePage::Frame("Nicht gefunden", "<p>Diese Seite gibt es nicht.</p>"));
  }
  if (path == "/hotline/") return Page(pages_.List(request.query), *session);
  if (path == "/hotline/submission") return Page(pages_.Submission(request.query), *session);
  if (path == "/hotline/preview") return pages_.Preview(request.query);
  if (path == "/hotline/download") return pages_.Download(request.query);
  return Page({404, "Nicht gefunden", "<p>Diese Seite gibt es nicht.</p>"}, *session);
}

HttpResponse HotlineSite::Page(const SubmissionPages::Page& page,
                               const HotlineSessions::Session& session) {
  return Html(page.status,
              HotlinePage::Frame(page.title, page.body, session.account, session.formToken));
}

// The login form carries a token that its cookie carries too, so that no other site can post
// a login of its own account into this browser. A browser that has the cookie keeps it: forms
// of several tabs stay valid.
HttpResponse HotlineSite::LoginPage(const HttpRequest& request, int status,
                                    const std::string& message) {
  std::optional<std::string> token = Cookie(request, kLoginCookie);
  if (!IsToken(*token)) token = HotlineSessions::NewToken();
  if (!token) return HttpResponse::Text(503, "ERROR : no random bytes", "text/plain");
  std::string body;
  if (!message.empty()) body += "<p class=\"error\">" + HotlinePage::Escape(message) + "</p>\n";
  body +=
      "<form class=\"login\" method=\"post\" action=\"/hotline/login\" accept-charset=\"utf-8\">" +
      HotlinePage::TokenField(*token) +
      "<p><label>Name <input name=\"name\" autocomplete=\"username\" required></label></p>"
      "<p><label>Kennwort <input name=\"password\" type=\"password\" "
      "autocomplete=\"current-password\" required></label></p>"
      "<p><button type=\"submit\">Anmelden</button></p></form>\n";
  HttpResponse response = Html(status, HotlinePage::Frame("Anmeldung", body));
  response.headers.emplace_back("Set-Cookie", SetCookie(kLoginCookie, *token, kLoginFormSeconds));
  return response;
}

HttpResponse HotlineSite::Login(const HttpRequest& request) {
  if (!request.form) return LoginPage(request, 400, "Die Anmeldung war unvollständig.");
  const std::string name = request.form->Value("name").value_or("");
  const std::string password = request.form->Value("password").value_or("");
  if (!SameToken(request.form->Value("form_token").value_or(""), Cookie(request, kLoginCookie))) {
    return LoginPage(request, 403, "Das Formular ist abgelaufen. Bitte melden Sie sich erneut an.");
  }
  if (!HotlinePage::IsUtf8(name) || !HotlinePage::IsUtf8(password)) {
    return LoginPage(request, 400, "Name oder Kennwort ist kein gültiger Text.");
  }
  // A flood of logins from one address stays out of the index the instances share.
  const std::string address = ClientAddress(request);
  if (!logins_.Take(address, 1)) {
    return LoginPage(request, 429,
                     "Zu viele Anmeldeversuche von dieser Adresse. Bitte versuchen Sie es später "
                     "erneut.");
  }
  switch (accounts_.Check(name, password, address, Now())) {
    case HotlineAccounts::Login::Valid:
      break;
    case HotlineAccounts::Login::Limited:
      return LoginPage(request, 429,
                       "Zu viele fehlgeschlagene Anmeldungen. Bitte versuchen Sie es in "
                       "15 Minuten erneut.");
    default:
      return LoginPage(request, 403, "Name oder Kennwort ist falsch.");
  }
  // A new session at every login; one the browser still held ends.
  const std::string old = Cookie(request, kSessionCookie);
  if (!old.empty()) sessions_.End(old);
  const auto token = sessions_.Begin(name, Now());
  if (!token) return HttpResponse::Text(503, "ERROR : no random bytes", "text/plain");
  HttpResponse response = Redirect("/hotline/");
  response.headers.emplace_back(
      "Set-Cookie",
      SetCookie(kSessionCookie, *token, std::chrono::seconds(HotlineSessions::kLifetime).count()));
  response.headers.emplace_back("Set-Cookie", SetCookie(kLoginCookie, "", 0));
  return response;
}

HttpResponse HotlineSite::Logout(const HttpRequest& request,
                                 const HotlineSessions::Session& session) {
  const std::string given =
      request.form ? request.form->Value("form_token").value_or("") : std::string();
  if (!SameToken(given, session.formToken)) {
    return Page({403, "Abgelehnt", "<p class=\"error\">Das Formular ist ungültig.</p>"}, session);
  }
  sessions_.End(Cookie(request, kSessionCookie));
  HttpResponse response = Redirect("/hotline/login");
  response.headers.emplace_back("Set-Cookie", SetCookie(kSessionCookie, "", 0));
  return response;
}

}  // namespace velmora::server
