#include "ServerApp.h"

#include <httplib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "FormData.h"
#include "base/Trim.h"
#include "codec/CodePage.h"
#include "codec/Ed25519.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmCompZlib.h"
#include "codec/vlmHashMD5API.h"

namespace velmora::server {
namespace {

constexpr const char* kPlain = "text/plain; charset=windows-1252";
constexpr const char* kStartPage =
    "<html><head><title>Velmora</title></head><body>Velmora service</body></html>";

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A download name: letters, digits, ".", "-", "_", not starting with "."; nothing else can
// name a file of the downloads folder.
bool SafeDownloadName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 200) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
      return false;
    }
  }
  return true;
}

// The query as the tool's client encodes it ("+" for a blank, Windows-1252 escapes).
FormData Query(const httplib::Request& request) {
  const size_t mark = request.target.find('?');
  if (mark == std::string::npos) return {};
  return FormData::Parse(std::string_view(request.target).substr(mark + 1)).value_or(FormData());
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(message, kPlain);
}

// The file-name field: leading "{...}" tags, then the name.
struct TaggedName {
  bool base64 = false;
  bool zlib = false;
  std::string name;
};

TaggedName SplitTags(const std::string& field) {
  TaggedName tagged;
  std::string_view rest = field;
  while (rest.starts_with("{")) {
    const size_t close = rest.find('}');
    if (close == std::string_view::npos) break;
    const std::string_view tag = rest.substr(1, close - 1);
    if (tag == "B64") tagged.base64 = true;
    if (tag == "ZLIB") tagged.zlib = true;
    rest.remove_prefix(close + 1);
  }
  tagged.name = std::string(rest);
  return tagged;
}

struct DecodedFile {
  enum class Outcome { Decoded, Damaged, TooLarge } outcome = Outcome::Decoded;
  Bytes data;
};

// The file bytes a file post carries. A compressed file says its size in front; one larger
// than `maxBytes` is refused before anything is inflated.
DecodedFile DecodeFile(const Bytes& content, const TaggedName& tags, uint64_t maxBytes) {
  DecodedFile file{DecodedFile::Outcome::Decoded, content};
  Bytes& data = file.data;
  if (tags.base64) {
    const std::string text = CodePage::AnsiToUtf8(data);
    data = vlmCodeBase64().DeCodeS2B(text);
    // The codec accepts anything; the encoding checks that the text was Base64 at all.
    if (!content.empty() && data.empty()) return {DecodedFile::Outcome::Damaged, {}};
  }
  if (tags.zlib) {
    const auto length = vlmCompZlib::TaggedLength(data);
    if (length && *length > maxBytes) return {DecodedFile::Outcome::TooLarge, {}};
    vlmCompZlib zlib;
    zlib.DeCompressBA(data);
    if (data.empty()) return {DecodedFile::Outcome::Damaged, {}};
  }
  if (data.size() > maxBytes) return {DecodedFile::Outcome::TooLarge, {}};
  return file;
}

// What identifies one version of a file: its size and modification time.
std::string VersionStamp(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  const auto time = std::filesystem::last_write_time(path, error);
  return std::to_string(size) + "/" + std::to_string(time.time_since_epoch().count());
}

}  // namespace

ServerApp::ServerApp(Options options, const Submissions::Log& log)
    : options_(std::move(options)), submissions_(options_.dataFolder, options_.maxStoreBytes, log) {
  if (!options_.signingKeyFile.empty()) {
    signingKey_ = std::string(Trim(ReadWhole(options_.signingKeyFile), " \r\n\t"));
  }
}

std::optional<std::string> ServerApp::SignatureOf(const std::string& path) {
  if (signingKey_.empty()) return {};
  const std::string stamp = VersionStamp(path);
  {
    const std::lock_guard lock(signaturesMutex_);
    const auto known = signatures_.find(path);
    if (known != signatures_.end() && known->second.stamp == stamp) return known->second.signature;
  }
  auto signature = Ed25519::Sign(signingKey_, ReadWhole(path));
  if (!signature) return {};
  const std::lock_guard lock(signaturesMutex_);
  signatures_[path] = {stamp, *signature};
  return signature;
}

std::string ServerApp::Signature(const std::string& reportText, const std::string& key) {
  return vlmCodeHex().EnCode(vlmHashMD5API().Hash(reportText + key), true);
}

void ServerApp::Register(httplib::Server& server) {
  server.set_payload_max_length(kMaxBody);
  server.set_read_timeout(30, 0);
  server.set_write_timeout(30, 0);
  server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (request.headers.size() <= kMaxHeaders) return httplib::Server::HandlerResponse::Unhandled;
    Refuse(response, 431, "ERROR : too many header lines");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    // Requests are logged from several threads at once: each formats its own local time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    std::cerr << stamp << " " << request.remote_addr << " " << request.method << " " << request.path
              << " " << response.status << " " << response.body.size() << "\n";
  });

  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kStartPage, "text/html");
  });

  server.Get("/kr32/post.asp", [](const httplib::Request& request, httplib::Response& response) {
    const FormData query = Query(request);
    if (query.Empty()) {
      response.set_content("ERROR : No Request", kPlain);
    } else if (query.Value("onlinetest") == "onlinetest") {
      response.set_content("<condition>ok</condition>", kPlain);
    } else {
      response.set_content("ERROR : Unknown Request", kPlain);
    }
  });

  server.Get(
      "/kr32/svdata.asp", [this](const httplib::Request& request, httplib::Response& response) {
        const FormData query = Query(request);
        const std::string customer = CodePage::AnsiToUtf8(query.Value("CustomerID").value_or(""));
        const std::string path = CodePage::AnsiToUtf8(query.Value("SVData").value_or(""));
        if (customer.empty()) return Refuse(response, 400, "ERROR : CustomerID is missing");
        const std::lock_guard lock(mutex_);
        if (query.Value("SetThis") == "1") submissions_.SetDefaultPath(customer, path);
        response.set_content(CodePage::Utf8ToAnsi(submissions_.DefaultPath(customer).value_or("")),
                             kPlain);
      });

  server.Get("/downloads/SVData.txt", [this](const httplib::Request&, httplib::Response& response) {
    if (options_.statusFile.empty() || !std::filesystem::is_regular_file(options_.statusFile)) {
      return Refuse(response, 404, "Not Found");
    }
    response.set_content(ReadWhole(options_.statusFile), kPlain);
  });

  server.Get("/DownloadSpeedTest.txt",
             [this](const httplib::Request&, httplib::Response& response) {
               std::string body(options_.speedTestBytes, 'x');
               for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + i % 26);
               response.set_content(std::move(body), "text/plain");
             });

  server.Get(R"(/downloads/([^/]+))",
             [this](const httplib::Request& request, httplib::Response& response) {
               std::string name = request.matches[1];
               const bool signature = name.ends_with(".sig");
               if (signature) name.resize(name.size() - 4);
               const std::string path = options_.downloadsFolder + "/" + name;
               if (options_.downloadsFolder.empty() || !SafeDownloadName(name) ||
                   !std::filesystem::is_regular_file(path)) {
                 return Refuse(response, 404, "Not Found");
               }
               if (!signature)
                 return response.set_content(ReadWhole(path), "application/octet-stream");
               const auto signed_ = SignatureOf(path);
               if (!signed_) return Refuse(response, 404, "Not Found");
               response.set_content(*signed_, "application/octet-stream");
             });

  server.Post("/kr32/testresults.asp", [this](const httplib::Request& request,
                                              httplib::Response& response) {
    const auto form = FormData::Parse(request.body);
    if (!form || !form->Value("signatur")) {
      return Refuse(response, 400, "ERROR : malformed form data");
    }
    Submissions::Submission submission;
    submission.computer = CodePage::AnsiToUtf8(form->Value("computername").value_or(""));
    submission.customerKaromat = CodePage::AnsiToUtf8(form->Value("kdnrkr").value_or(""));
    submission.customerSortiva = CodePage::AnsiToUtf8(form->Value("kdnrsv").value_or(""));
    submission.signature = CodePage::AnsiToUtf8(*form->Value("signatur"));
    const Bytes content = form->Value("testresult").value_or("");
    const auto fileName = form->Value("filename");
    const std::lock_guard lock(mutex_);
    if (!fileName) {
      submission.kind = "report";
      submission.reportText = CodePage::AnsiToUtf8(content);
      if (submission.signature != Signature(submission.reportText, options_.signatureKey)) {
        return Refuse(response, 400, "ERROR : signature mismatch");
      }
    } else {
      submission.kind = "file";
      const bool signedReport =
          submission.signature == Signature("", options_.signatureKey) ||
          submissions_.KnownReportSignature(submission.computer, submission.signature);
      if (!signedReport) return Refuse(response, 400, "ERROR : signature mismatch");
      const TaggedName tags = SplitTags(CodePage::AnsiToUtf8(*fileName));
      auto decoded = DecodeFile(content, tags, options_.maxFileBytes);
      if (decoded.outcome == DecodedFile::Outcome::TooLarge) {
        return Refuse(response, 413, "ERROR : the file is too large");
      }
      if (decoded.outcome == DecodedFile::Outcome::Damaged) {
        return Refuse(response, 400, "ERROR : the file does not decode");
      }
      submission.fileName = tags.name;
      submission.fileData = std::move(decoded.data);
    }
    try {
      response.set_content("OK " + std::to_string(submissions_.Store(submission)), kPlain);
    } catch (const Submissions::Full&) {
      Refuse(response, 507, "ERROR : the store is full");
    }
  });
}

}  // namespace velmora::server
