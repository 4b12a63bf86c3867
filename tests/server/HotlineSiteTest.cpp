#include "HotlineSite.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "HotlineAccounts.h"
#include "HotlineRig.h"
#include "Index.h"
#include "TestCertificate.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace velmora::server {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kPassword = testing::HotlineRig::kPassword;

// The post server and the hotline's pages on one data folder, with an account "anna".
class HotlineSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<testing::HotlineRig>(
        folder_.Path() + "/data", [this] { return now_; }, nullptr, TrustedProxies());
    port_ = rig_->SitePort();
  }

  virtual std::vector<std::string> TrustedProxies() const { return {"127.0.0.1"}; }

  int64_t Report(const std::string& utf8, const std::string& karomat = "4711",
                 const std::string& computer = "BUERO-PC") {
    return rig_->Report(utf8, karomat, computer);
  }
  int64_t File(const std::string& name, const std::string& bytes) {
    return rig_->File(name, bytes);
  }

  httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

  // The value a Set-Cookie header of the answer gives the cookie; nothing without one.
  static std::optional<std::string> SetCookie(const httplib::Result& answer,
                                              const std::string& name) {
    for (size_t i = 0; i < answer->get_header_value_count("Set-Cookie"); ++i) {
      const std::string header = answer->get_header_value("Set-Cookie", i);
      if (header.starts_with(name + "=")) {
        return header.substr(name.size() + 1, header.find(';') - name.size() - 1);
      }
    }
    return std::nullopt;
  }

  static std::string FormToken(const std::string& page) {
    std::smatch match;
    const std::regex field(R"re(name="form_token" value="([0-9A-F]+)")re");
    return std::regex_search(page, match, field) ? match[1].str() : "";
  }

  static std::string Encoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
      if (!body.empty()) body += '&';
      body += name + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
  }

  // A login as a browser does it: the form with its cookie, then the post; the answer.
  httplib::Result Login(const std::string& name, const std::string& password,
                        const std::string& forwardedFor = {}) {
    auto client = Client();
    const auto form = client.Get("/hotline/login");
    const std::string cookie = SetCookie(form, HotlineSite::kLoginCookie).value_or("");
    httplib::Headers headers = {{"Cookie", std::string(HotlineSite::kLoginCookie) + "=" + cookie}};
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    return client.Post(
        "/hotline/login", headers,
        Encoded({{"form_token", FormToken(form->body)}, {"name", name}, {"password", password}}),
        "application/x-www-form-urlencoded");
  }

  // A session's cookie header after a good login.
  httplib::Headers Session() {
    const auto answer = Login("anna", kPassword);
    EXPECT_EQ(answer->status, 303);
    const std::string token = SetCookie(answer, HotlineSite::kSessionCookie).value_or("");
    return {{"Cookie", std::string(HotlineSite::kSessionCookie) + "=" + token}};
  }

  httplib::Result Get(const std::string& path, const httplib::Headers& session) {
    return Client().Get(path, session);
  }

  testing::TempFolder folder_;
  std::unique_ptr<testing::HotlineRig> rig_;
  int port_ = 0;
  int64_t now_ = 1'800'000'000;
};

// Without a session every page leads to the login; the login sets a session cookie that only
// the hotline's pages over HTTPS see, and the logout, with the session's form token, ends it.
TEST_F(HotlineSiteTest, LoginOpensAndLogoutEndsTheSession) {
  const auto anonymous = Client().Get("/hotline/submission?id=1");
  EXPECT_EQ(anonymous->status, 303);
  EXPECT_EQ(anonymous->get_header_value("Location"), "/hotline/login");

  const auto login = Login("ANNA", kPassword);
  ASSERT_EQ(login->status, 303);
  EXPECT_EQ(login->get_header_value("Location"), "/hotline/");
  std::string sessionCookie;
  for (size_t i = 0; i < login->get_header_value_count("Set-Cookie"); ++i) {
    const std::string header = login->get_header_value("Set-Cookie", i);
    if (header.starts_with(HotlineSite::kSessionCookie)) sessionCookie = header;
  }
  for (const char* attribute : {"; Path=/", "; Secure", "; HttpOnly", "; SameSite=Strict"}) {
    EXPECT_NE(sessionCookie.find(attribute), std::string::npos) << attribute;
  }
  const httplib::Headers session = {
      {"Cookie", "other=1; " + sessionCookie.substr(0, sessionCookie.find(';'))}};
  const auto list = Get("/hotline/", session);
  ASSERT_EQ(list->status, 200);
  EXPECT_NE(list->body.find("Angemeldet als ANNA"), std::string::npos);

  // A logout another site forges lacks the form token: the session stays.
  auto client = Client();
  EXPECT_EQ(
      client.Post("/hotline/logout", session, "", "application/x-www-form-urlencoded")->status,
      403);
  EXPECT_EQ(
      client.Post("/hotline/logout", session, "form_token=00", "application/x-www-form-urlencoded")
          ->status,
      403);
  EXPECT_EQ(Get("/hotline/", session)->status, 200);
  const auto logout = client.Post("/hotline/logout", session, "form_token=" + FormToken(list->body),
                                  "application/x-www-form-urlencoded");
  EXPECT_EQ(logout->status, 303);
  EXPECT_EQ(SetCookie(logout, HotlineSite::kSessionCookie), "");
  EXPECT_EQ(Get("/hotline/", session)->status, 303);
}

// Wrong passwords, forged or missing login tokens and too many failures are refused; the
// session expires.
TEST_F(HotlineSiteTest, LoginsAreRefused) {
  EXPECT_EQ(Login("anna", "falsches-kennwort")->status, 403);
  EXPECT_EQ(Login("bert", kPassword)->status, 403);
  auto client = Client();
  const std::string body = Encoded({{"name", "anna"}, {"password", kPassword}});
  const httplib::Headers cookie = {{"Cookie", std::string(HotlineSite::kLoginCookie) + "=AB"}};
  EXPECT_EQ(client.Post("/hotline/login", body, "application/x-www-form-urlencoded")->status, 403);
  EXPECT_EQ(client
                .Post("/hotline/login", cookie, body + "&form_token=AC",
                      "application/x-www-form-urlencoded")
                ->status,
            403);
  const auto noCookie =
      client.Post("/hotline/login", body + "&form_token=AB", "application/x-www-form-urlencoded");
  EXPECT_EQ(noCookie->status, 403);
  EXPECT_NE(noCookie->body.find("Formular ist abgelaufen"), std::string::npos);
  // Bytes that are no UTF-8 are no name.
  EXPECT_EQ(client
                .Post("/hotline/login", cookie, "form_token=AB&name=%FF&password=x",
                      "application/x-www-form-urlencoded")
                ->status,
            400);

  const httplib::Headers session = Session();
  now_ += 8 * 3600;
  EXPECT_EQ(Get("/hotline/", session)->status, 303);

  for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
    EXPECT_EQ(Login("anna", "falsches-kennwort")->status, 403);
  }
  const auto limited = Login("anna", kPassword);
  EXPECT_EQ(limited->status, 429);
  EXPECT_NE(limited->body.find("Zu viele fehlgeschlagene Anmeldungen"), std::string::npos);
  // Behind the TLS proxy the limit is the client's, as the proxy names it: others log in.
  EXPECT_EQ(Login("anna", kPassword, "198.51.100.7, 198.51.100.8")->status, 303);
  for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
    EXPECT_EQ(Login("anna", "falsches-kennwort", "198.51.100.9")->status, 403);
  }
  EXPECT_EQ(Login("anna", kPassword, "198.51.100.9")->status, 429);
}

// A hotline that trusts no proxy counts each client by its own address, whatever it writes
// into X-Forwarded-For.
class HotlineWithoutProxyTest : public HotlineSiteTest {
 protected:
  std::vector<std::string> TrustedProxies() const override { return {}; }
};

TEST_F(HotlineWithoutProxyTest, ForwardedForIsIgnored) {
  for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
    const std::string posing = "198.51.100." + std::to_string(i + 1);
    EXPECT_EQ(Login("anna", "falsches-kennwort", posing)->status, 403);
  }
  EXPECT_EQ(Login("anna", kPassword, "198.51.100.99")->status, 429);
}

// A proxy may add a line of its own: the last address of all lines counts, never one the
// client wrote into an earlier line.
TEST_F(HotlineSiteTest, TheLastForwardedAddressOfAllLinesCounts) {
  for (int i = 0; i < HotlineAccounts::kMaxFailures; ++i) {
    auto client = Client();
    const auto form = client.Get("/hotline/login");
    const std::string cookie = SetCookie(form, HotlineSite::kLoginCookie).value_or("");
    const httplib::Headers headers = {
        {"Cookie", std::string(HotlineSite::kLoginCookie) + "=" + cookie},
        {"X-Forwarded-For", "203.0.113." + std::to_string(i)},
        {"X-Forwarded-For", "10.7.7.7"}};
    const auto answer = client.Post("/hotline/login", headers,
                                    Encoded({{"form_token", FormToken(form->body)},
                                             {"name", "anna"},
                                             {"password", "falsches-kennwort"}}),
                                    "application/x-www-form-urlencoded");
    EXPECT_EQ(answer->status, 403);
  }
  EXPECT_EQ(Login("anna", kPassword, "10.7.7.7")->status, 429);
}

// One address may try only so many logins, whichever names it tries; others are not held up.
TEST_F(HotlineSiteTest, AnAddressHasALoginBudget) {
  const std::string flood = "198.51.100.20";
  for (int i = 0; i < testing::HotlineRig::kLoginsPerHour; ++i) {
    EXPECT_EQ(Login("niemand-" + std::to_string(i), kPassword, flood)->status, 403);
  }
  const auto refused = Login("anna", kPassword, flood);
  EXPECT_EQ(refused->status, 429);
  EXPECT_NE(refused->body.find("Zu viele Anmeldeversuche von dieser Adresse"), std::string::npos);
  EXPECT_EQ(Login("anna", kPassword)->status, 303);
}

// Every answer forbids scripts and frames and the guessing of types, and keeps nothing in
// caches; requests with a body where none is taken are refused.
TEST_F(HotlineSiteTest, EveryAnswerCarriesTheSecurityHeaders) {
  const httplib::Headers session = Session();
  const int64_t report = Report("Bericht");
  for (const std::string& path : std::vector<std::string>{
           "/hotline/login", "/hotline/", "/hotline/hotline.css", "/hotline/submission?id=99",
           "/hotline/download?id=" + std::to_string(report), "/hotline/nichts"}) {
    const auto answer = Get(path, session);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->get_header_value("Content-Security-Policy"),
              "default-src 'self'; script-src 'none'")
        << path;
    EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(answer->get_header_value("X-Frame-Options"), "DENY") << path;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store") << path;
  }
  EXPECT_EQ(Get("/hotline/nichts", session)->status, 404);
  // The daemon's own refusals carry them too.
  const auto refused =
      Client().Post("/hotline/", session, "x=1", "application/x-www-form-urlencoded");
  EXPECT_EQ(refused->status, 413);
  EXPECT_EQ(refused->get_header_value("Content-Security-Policy"),
            "default-src 'self'; script-src 'none'");
  EXPECT_EQ(Client().Put("/hotline/", session, "", "text/plain")->status, 405);
}

// The list: newest first, filtered by parts of the customer numbers and the computer name, in
// which "%" and "_" are plain characters; pages of 50 with counts.
TEST_F(HotlineSiteTest, TheListFiltersAndPages) {
  ASSERT_GT(Report("a", "12_4", "KASSE-1"), 0);
  ASSERT_GT(Report("b", "1234", "KASSE-2"), 0);
  ASSERT_GT(Report("c", "100%", "LAGER"), 0);
  ASSERT_GT(File("notiz.txt", "Notiz"), 0);
  const httplib::Headers session = Session();
  const auto rows = [&](const std::string& query) {
    const auto page = Get("/hotline/?" + query, session);
    EXPECT_EQ(page->status, 200) << query;
    std::vector<std::string> numbers;
    const std::regex link(R"re(<tr><td><a href="/hotline/submission\?id=(\d+)">)re");
    for (std::sregex_iterator it(page->body.begin(), page->body.end(), link), end; it != end;
         ++it) {
      numbers.push_back((*it)[1].str());
    }
    return numbers;
  };
  EXPECT_EQ(rows(""), (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_EQ(rows("kdnrkr=_"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows("kdnrkr=%25"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(rows("kdnrkr=123"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(rows("computer=kasse"), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(rows("computer=kasse&kdnrkr=12_"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(rows("kdnrsv=S-99&computer=LAGER"), (std::vector<std::string>{"3"}));
  EXPECT_TRUE(rows("computer=%27%20OR%201%3D1%20--").empty());
  const auto counted = Get("/hotline/?computer=kasse", session);
  EXPECT_NE(counted->body.find("2 Einsendungen: 2 Berichte, 0 Dateien"), std::string::npos);
  // The form shows the search again, escaped.
  const auto quoted = Get("/hotline/?computer=%22%3E%3Cb%3E", session);
  EXPECT_NE(quoted->body.find("value=\"&quot;&gt;&lt;b&gt;\""), std::string::npos);

  EXPECT_EQ(Get("/hotline/?computer=%FF", session)->status, 400);
  EXPECT_EQ(Get("/hotline/?computer=" + std::string(65, 'x'), session)->status, 400);

  for (int i = 0; i < 100; ++i) ASSERT_GT(Report("Lauf " + std::to_string(i), "8", "SERVER"), 0);
  EXPECT_EQ(rows("kdnrkr=8").size(), 50u);
  EXPECT_EQ(rows("kdnrkr=8").front(), "104");
  const auto last = rows("kdnrkr=8&page=2");
  ASSERT_EQ(last.size(), 50u);
  EXPECT_EQ(last.back(), "5");
  // Past the end is the last page; what is no page number is the first.
  EXPECT_EQ(rows("page=3"), (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_EQ(rows("page=99"), rows("page=3"));
  EXPECT_EQ(rows("page=x").front(), "104");
  const auto paged = Get("/hotline/?kdnrkr=8", session);
  EXPECT_NE(paged->body.find("Seite 1 von 2"), std::string::npos);
  EXPECT_NE(paged->body.find("kdnrkr=8&amp;kdnrsv=&amp;computer=&amp;page=2"), std::string::npos);
}

// When a post arrived is shown in the server's local time with its zone.
TEST_F(HotlineSiteTest, TimesAreTheServersLocalTime) {
  const char* before = std::getenv("TZ");
  const std::string kept = before ? before : "";
  setenv("TZ", "XYZ-3", 1);  // three hours east of UTC, named XYZ
  tzset();
  const std::time_t now = std::time(nullptr);
  const int64_t number = Report("Bericht");
  const auto page = Get("/hotline/submission?id=" + std::to_string(number), Session());
  before ? setenv("TZ", kept.c_str(), 1) : unsetenv("TZ");
  tzset();
  ASSERT_EQ(page->status, 200);
  std::tm shifted{};
  const std::time_t east = now + 3 * 3600;
  gmtime_r(&east, &shifted);
  char hour[16];
  std::strftime(hour, sizeof hour, " %H:", &shifted);
  EXPECT_NE(page->body.find(hour), std::string::npos) << hour;
  EXPECT_NE(page->body.find(" XYZ<"), std::string::npos);
  EXPECT_EQ(page->body.find(" UTC<"), std::string::npos);
}

// A report as sent (from Windows-1252), escaped, its failed findings marked and its sections
// in a jump list; the download carries it as an attachment.
TEST_F(HotlineSiteTest, AReportPageShowsTheTextEscaped) {
  const std::string report =
      "\r\n=================================== Karomat ===================================\r\n\r\n"
      "ok-Größe : 12\r\n>>-<script>alert(1)</script>\r\n  -Hinweis & mehr\r\n";
  const int64_t number = Report(report, "<b>4711</b>");
  ASSERT_GT(number, 0);
  const httplib::Headers session = Session();
  const auto page = Get("/hotline/submission?id=" + std::to_string(number), session);
  ASSERT_EQ(page->status, 200);
  const std::string& body = page->body;
  EXPECT_EQ(body.find("<script"), std::string::npos);
  EXPECT_EQ(body.find("<b>4711"), std::string::npos);
  EXPECT_NE(body.find("&lt;b&gt;4711&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(body.find("<li><a href=\"#abschnitt-1\">Karomat</a></li>"), std::string::npos);
  EXPECT_NE(body.find("<span class=\"section\" id=\"abschnitt-1\">====="), std::string::npos);
  EXPECT_NE(
      body.find("<mark class=\"failed\">&gt;&gt;-&lt;script&gt;alert(1)&lt;/script&gt;</mark>"),
      std::string::npos);
  EXPECT_NE(body.find("ok-Größe : 12\n"), std::string::npos);
  EXPECT_NE(body.find("  -Hinweis &amp; mehr"), std::string::npos);

  const auto download = Get("/hotline/download?id=" + std::to_string(number), session);
  ASSERT_EQ(download->status, 200);
  EXPECT_EQ(download->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(download->get_header_value("Content-Disposition"),
            "attachment; filename=\"" + std::to_string(number) + "-bericht.txt\"");
  EXPECT_EQ(download->body, report);

  EXPECT_EQ(Get("/hotline/submission?id=99", session)->status, 404);
  EXPECT_EQ(Get("/hotline/submission?id=1%20OR%201", session)->status, 404);
}

// A posted bitmap is shown as the PNG made after it was stored ("Vorschau folgt" until then); a
// broken one says so; a text file is shown as text; anything else, an HTML page among them,
// only downloads.
TEST_F(HotlineSiteTest, PostedFilesAreShownSafely) {
  const int64_t screen = File("vlmScreen.bmp", testing::HotlineRig::Bitmap(64, 48));
  const int64_t broken = File("kaputt.BMP", "BM" + std::string(60, '\x01'));
  const int64_t text = File("install.log", "Schritt 1: fertig\r\nFehler <b>ä\xE4</b>\r\n");
  const int64_t html = File("../seite.html", "<html><script>alert(1)</script></html>");
  const httplib::Headers session = Session();
  const auto page = [&](int64_t number) {
    return Get("/hotline/submission?id=" + std::to_string(number), session)->body;
  };
  rig_->DrainPreviews();
  const int64_t waiting = File("warten.bmp", testing::HotlineRig::Bitmap(8, 8));
  rig_->DrainPreviews();
  {
    const auto index = Index::Open(Index::Where(folder_.Path() + "/data"), "", "");
    index->Execute("UPDATE submissions SET preview = 'waiting' WHERE id = " +
                   std::to_string(waiting));
  }
  EXPECT_NE(page(waiting).find("Vorschau folgt"), std::string::npos);

  EXPECT_NE(page(screen).find("<img class=\"preview\" src=\"/hotline/preview?id=" +
                              std::to_string(screen) + "\""),
            std::string::npos);
  const auto png = Get("/hotline/preview?id=" + std::to_string(screen), session);
  ASSERT_EQ(png->status, 200);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  const QImage shown = QImage::fromData(
      QByteArray(png->body.data(), static_cast<qsizetype>(png->body.size())), "PNG");
  EXPECT_EQ(shown.size(), QSize(64, 48));

  EXPECT_NE(page(broken).find("Das Bild ist beschädigt"), std::string::npos);
  EXPECT_EQ(Get("/hotline/preview?id=" + std::to_string(broken), session)->status, 404);
  EXPECT_EQ(Get("/hotline/preview?id=" + std::to_string(text), session)->status, 404);

  // The file's bytes are not UTF-8: Windows-1252 then.
  EXPECT_NE(page(text).find("Fehler &lt;b&gt;Ã¤ä&lt;/b&gt;"), std::string::npos);

  const std::string htmlPage = page(html);
  EXPECT_EQ(htmlPage.find("<script"), std::string::npos);
  EXPECT_NE(htmlPage.find("nur zum Herunterladen"), std::string::npos);
  const auto download = Get("/hotline/download?id=" + std::to_string(html), session);
  EXPECT_EQ(download->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(download->get_header_value("Content-Disposition"),
            "attachment; filename=\"" + std::to_string(html) + "-_._seite.html\"");
  EXPECT_EQ(download->body, "<html><script>alert(1)</script></html>");
}

// Over TLS the pages come with the certificate given, and nothing comes in the clear; a key that
// does not load leaves the site without a port.
// The hotline's pages over TLS with a test certificate, on a free port.
class HotlineSiteTls : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.Path() + "/ca.pem") << pair_.certificate;
    options_.dataFolder = folder_.Path();
    site_ = std::make_unique<HotlineSite>(options_);
    port_ = site_->Listen("127.0.0.1", 0, &tls_);
    ASSERT_GT(port_, 0);
  }
  // A client that trusts the test certificate only.
  std::unique_ptr<httplib::SSLClient> Secure() const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
    client->set_ca_cert_path((folder_.Path() + "/ca.pem").c_str());
    client->enable_server_certificate_verification(true);
    return client;
  }

  testing::TempFolder folder_;
  const velmora::testing::TestCertificate pair_ = velmora::testing::TestCertificate::Make();
  const HttpDaemon::Tls tls_{pair_.certificate, pair_.key};
  HotlineSite::Options options_;
  std::unique_ptr<HotlineSite> site_;
  int port_ = 0;
};

TEST_F(HotlineSiteTls, PagesComeOverTlsOnly) {
  const auto page = Secure()->Get("/hotline/login");
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Anmeldung"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Strict-Transport-Security"), "max-age=31536000");
  httplib::Client plain("127.0.0.1", port_);
  plain.set_read_timeout(5);
  const auto clear = plain.Get("/hotline/login");
  EXPECT_TRUE(!clear || clear->status != 200);

  HotlineSite broken(options_);
  const HttpDaemon::Tls wrong{pair_.certificate, "-----BEGIN PRIVATE KEY-----\nAAAA\n"};
  EXPECT_EQ(broken.Listen("127.0.0.1", 0, &wrong), 0);
}

// A browser opens several connections at once: six from one address all get their pages.
TEST_F(HotlineSiteTls, ABrowsersConnectionsAtOnceAllArrive) {
  std::atomic<int> arrived = 0;
  std::vector<std::thread> tabs;
  for (int i = 0; i < 6; ++i) {
    tabs.emplace_back([&] {
      const auto page = Secure()->Get("/hotline/login");
      if (page && page->status == 200) ++arrived;
    });
  }
  for (auto& tab : tabs) tab.join();
  EXPECT_EQ(arrived, 6);
}

// A socket connected to `port` on 127.0.0.1 from `local`; -1 when it cannot be.
int ConnectFrom(const std::string& local, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, local.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Forty addresses holding as many heads as each may cannot fill the hotline's table: a page
// from elsewhere arrives before any of them runs out of time.
TEST(HotlineSiteLimits, StaffGetThroughSlowHeads) {
  testing::TempFolder folder;
  HotlineSite::Options options;
  options.dataFolder = folder.Path();
  HotlineSite site(options);
  const int port = site.Listen("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::vector<int> held;
  for (int address = 1; address <= 40; ++address) {
    for (int i = 0; i < 8; ++i) {
      const int fd = ConnectFrom("127.0.3." + std::to_string(address), port);
      if (fd >= 0) held.push_back(fd);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(3);
  client.set_read_timeout(3);
  const auto page = client.Get("/hotline/login");
  for (const int fd : held) close(fd);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// Whether a TLS 1.2 handshake offering only these cipher suites succeeds.
bool Handshakes(int port, const char* ciphers) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_cipher_list(context, ciphers);
  SSL* ssl = SSL_new(context);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval wait{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const bool done = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                    SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1;
  SSL_free(ssl);
  SSL_CTX_free(context);
  close(fd);
  return done;
}

// TLS 1.2 offers forward-secret AEAD suites only: no CBC (the test key is an EC key, so RSA key
// exchange cannot be offered to it anyway).
TEST_F(HotlineSiteTls, OnlyForwardSecretAeadSuites) {
  const struct {
    const char* ciphers;
    bool taken;
  } cases[] = {{"ECDHE-ECDSA-AES128-SHA", false},       {"ECDHE-ECDSA-AES256-SHA", false},
               {"ECDHE-ECDSA-AES128-SHA256", false},    {"ECDHE-ECDSA-AES128-GCM-SHA256", true},
               {"ECDHE-ECDSA-AES256-GCM-SHA384", true}, {"ECDHE-ECDSA-CHACHA20-POLY1305", true}};
  for (const auto& c : cases) EXPECT_EQ(Handshakes(port_, c.ciphers), c.taken) << c.ciphers;
}

// The program serves the hotline in the clear only on a loopback address (for a TLS proxy in
// front), over TLS anywhere; half a key pair is refused.
TEST(HotlineSiteProgram, TheHotlineIsInTheClearOnLoopbackOnly) {
  testing::TempFolder folder;
  const auto pair = velmora::testing::TestCertificate::Make();
  std::ofstream(folder.Path() + "/cert.pem") << pair.certificate;
  std::ofstream(folder.Path() + "/key.pem") << pair.key;
  std::string log;
  int started = 0;
  const auto start = [&](std::vector<std::string> flags) {
    log = folder.Path() + "/server-" + std::to_string(++started) + ".log";
    flags.insert(flags.begin(), {VELMORA_SERVER, "--listen", "127.0.0.1:0", "--data",
                                 folder.Path() + "/data", "--speedtest-bytes", "10"});
    testing::ChildProcess::Options options;
    options.output = log;
    return std::make_unique<testing::ChildProcess>(flags, options);
  };
  // The line that names the hotline's address, once the program has written it.
  const auto announced = [&](testing::ChildProcess& server) {
    for (int i = 0; i < 200 && server.Running(); ++i) {
      const std::string text = testing::ReadFile(log);
      const size_t line = text.find("VelmoraServer hotline on ");
      if (line != std::string::npos) return text.substr(line, text.find('\n', line) - line);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string();
  };

  EXPECT_EQ(start({"--hotline-listen", "0.0.0.0:0"})->Wait(std::chrono::seconds(20)), 1);
  EXPECT_NE(testing::ReadFile(log).find("loopback address only"), std::string::npos);
  EXPECT_EQ(testing::ReadFile(log).find("listening"), std::string::npos);
  for (const std::string address : {"127.0.0.1:70001", "127.0.0.1:abc", "127.0.0.1:-1"}) {
    EXPECT_EQ(start({"--hotline-listen", address})->Wait(std::chrono::seconds(20)), 1) << address;
  }
  EXPECT_EQ(start({"--hotline-listen", "127.0.0.1:0", "--tls-cert", folder.Path() + "/cert.pem"})
                ->Wait(std::chrono::seconds(20)),
            1);
  EXPECT_EQ(
      start({"--tls-key", folder.Path() + "/key.pem", "--tls-cert", folder.Path() + "/cert.pem"})
          ->Wait(std::chrono::seconds(20)),
      1);

  auto clear = start({"--hotline-listen", "127.0.0.1:0"});
  EXPECT_TRUE(announced(*clear).starts_with("VelmoraServer hotline on http://127.0.0.1:"));
  clear->Stop();
  auto secure = start({"--hotline-listen", "0.0.0.0:0", "--tls-cert", folder.Path() + "/cert.pem",
                       "--tls-key", folder.Path() + "/key.pem"});
  EXPECT_TRUE(announced(*secure).starts_with("VelmoraServer hotline on https://0.0.0.0:"))
      << testing::ReadFile(log);
}

}  // namespace
}  // namespace velmora::server
