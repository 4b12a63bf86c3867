#include "HotlineRig.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>

#include <stdexcept>

#include "HotlineAccounts.h"
#include "codec/CodePage.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeURL.h"

namespace velmora::testing {

using server::HotlineSite;
using server::ServerApp;

HotlineRig::HotlineRig(const std::string& dataFolder, std::function<int64_t()> now,
                       const server::HttpDaemon::Tls* tls,
                       std::vector<std::string> trustedProxies) {
  ServerApp::Options options;
  options.dataFolder = dataFolder;
  options.speedTestBytes = 1000;
  app_ = std::make_unique<ServerApp>(options);
  postPort_ = app_->Listen("127.0.0.1", 0);
  std::string error;
  if (postPort_ == 0 || !server::HotlineAccounts(dataFolder).Add(kAccount, kPassword, error)) {
    throw std::runtime_error("the post server does not start: " + error);
  }
  HotlineSite::Options site;
  site.dataFolder = dataFolder;
  site.now = std::move(now);
  site.trustedProxies = std::move(trustedProxies);
  site.loginsPerHour = kLoginsPerHour;
  site_ = std::make_unique<HotlineSite>(site);
  sitePort_ = site_->Listen("127.0.0.1", 0, tls);
  if (sitePort_ == 0) throw std::runtime_error("the hotline's pages do not start");
}

HotlineRig::~HotlineRig() {
  site_->Stop();
  app_->Stop();
}

// As the tool posts: Windows-1252, its escapes, CR LF at the end.
int64_t HotlineRig::Post(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name + "=" + vlmCodeURL().EnCodeB2S(value);
  }
  httplib::Client client("127.0.0.1", postPort_);
  client.set_url_encode(false);
  const auto answer =
      client.Post("/kr32/testresults.asp", body + "\r\n", "application/x-www-form-urlencoded");
  if (!answer || answer->status != 200) return 0;
  return std::stoll(answer->body.substr(3));
}

int64_t HotlineRig::Report(const std::string& utf8, const std::string& karomat,
                           const std::string& computer) {
  return Post({{"testresult", CodePage::Utf8ToAnsi(utf8)},
               {"computername", computer},
               {"kdnrkr", karomat},
               {"kdnrsv", "S-99"},
               {"signatur", ServerApp::Signature(utf8, "VlmST-01")}});
}

int64_t HotlineRig::File(const std::string& name, const std::string& bytes) {
  return Post({{"testresult", vlmCodeBase64().EnCodeB2S(bytes)},
               {"computername", "BUERO-PC"},
               {"kdnrkr", ""},
               {"kdnrsv", ""},
               {"signatur", ServerApp::Signature("", "VlmST-01")},
               {"filename", "{B64}" + name}});
}

std::string HotlineRig::Bitmap(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes.toStdString();
}

}  // namespace velmora::testing
