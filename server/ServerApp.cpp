#include "ServerApp.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "BitmapHeader.h"
#include "FileDecoder.h"
#include "FormData.h"
#include "codec/CodePage.h"
#include "codec/Md5Stream.h"
#include "codec/ReportSignature.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmCompZlib.h"

namespace velmora::server {
namespace {

constexpr const char* kPostPath = "/kr32/testresults.asp";
// The file and information headers of a bitmap, at their longest.
constexpr size_t kBitmapHead = 14 + 124;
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

// Thrown out of a submission's content when its file does not decode.
struct NotDecoded {};

}  // namespace

ServerApp::ServerApp(Options options, const Submissions::Log& log)
    : options_(std::move(options)),
      submissions_({options_.dataFolder, options_.database}, options_.maxStoreBytes, log,
                   options_.instance),
      quota_(options_.addressBytesPerHour),
      previews_(submissions_, options_.previews, options_.previewProgram),
      postRules_(PostRules(options_.maxFileBytes)),
      daemon_(
          options_.limits, [this](const HttpRequest& request) { return Dispatch(request); },
          {[this](const HttpRequest& request) -> const FormRules* {
             const bool post = request.method == "POST" && request.path == kPostPath;
             return post ? &postRules_ : nullptr;
           },
           options_.dataFolder, 256u << 10, options_.memoryBytes, options_.spoolBytes},
          // Posts wait for the disk: on workers.
          [](const HttpRequest& request) { return request.method == "POST"; }) {
  PrepareSpeedTestFile();
  AddRoute("GET", "/",
           [](const HttpRequest&) { return HttpResponse::Text(200, kStartPage, "text/html"); });
  AddRoute("GET", "/kr32/post.asp", [](const HttpRequest& request) {
    const FormData query = FormData::Parse(request.query).value_or(FormData());
    if (query.Empty()) return HttpResponse::Text(200, "ERROR : No Request", kPlain);
    if (query.Value("onlinetest") == "onlinetest") {
      return HttpResponse::Text(200, "<condition>ok</condition>", kPlain);
    }
    return HttpResponse::Text(200, "ERROR : Unknown Request", kPlain);
  });
  AddRoute("GET", "/kr32/svdata.asp",
           [this](const HttpRequest& request) { return DataPath(request); });
  AddRoute("GET", "/downloads/SVData.txt", [this](const HttpRequest&) {
    std::error_code error;
    if (options_.statusFile.empty() ||
        !std::filesystem::is_regular_file(options_.statusFile, error)) {
      return HttpResponse::Text(404, "Not Found", kPlain);
    }
    return HttpResponse::Text(200, ReadWhole(options_.statusFile), kPlain);
  });
  AddRoute("GET", "/DownloadSpeedTest.txt", [this](const HttpRequest&) {
    HttpResponse response;
    response.file = speedTestFile_;
    return response;
  });
  AddRoute("POST", kPostPath, [this](const HttpRequest& request) { return Post(request); });
}

uint64_t ServerApp::EncodedFileBytes(uint64_t fileBytes) {
  // zlib's own bound for a stored stream, and the length in front.
  const uint64_t packed =
      fileBytes + (fileBytes >> 12) + (fileBytes >> 14) + (fileBytes >> 25) + 13 + 4;
  const uint64_t characters = (packed + 2) / 3 * 4;
  return characters + (characters + 73) / 74 * 2;
}

// The fields of the report and the file post, each once. The text field takes a report or an
// encoded file, whichever is larger; a report's own limit is checked once it is known to be one.
FormRules ServerApp::PostRules(uint64_t maxFileBytes) {
  FormRules rules;
  rules.fields["testresult"] = {std::max(kMaxReportBytes, EncodedFileBytes(maxFileBytes)), 413,
                                true};
  rules.fields["computername"] = {kMaxNameBytes};
  rules.fields["kdnrkr"] = {kMaxCustomerBytes};
  rules.fields["kdnrsv"] = {kMaxCustomerBytes};
  rules.fields["signatur"] = {32};
  rules.fields["filename"] = {kMaxNameBytes};
  return rules;
}

std::string ServerApp::Signature(const std::string& reportText, const std::string& key) {
  return ReportSignature::Of(reportText, key);
}

ServerApp::~ServerApp() {
  daemon_.Stop();
  if (!speedTestFile_.empty()) std::filesystem::remove(speedTestFile_);
}

int ServerApp::Listen(const std::string& host, int port) {
  return daemon_.Listen(host, port);
}

void ServerApp::Stop() {
  daemon_.Stop();
}

void ServerApp::AddRoute(const std::string& method, const std::string& path, Route route) {
  routes_[{method, path}] = std::move(route);
}

// The speed-test file is made once, so that every download of it is sent from the disk.
void ServerApp::PrepareSpeedTestFile() {
  // Among this server's unfinished files: a start after a crash clears it.
  speedTestFile_ = submissions_.UnfinishedFolder() + "/speedtest";
  // Written piece by piece: the server never holds the whole file.
  std::ofstream file(speedTestFile_, std::ios::binary | std::ios::trunc);
  std::string piece(26 * 4096, 'x');
  for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('A' + i % 26);
  for (uint64_t left = options_.speedTestBytes; left > 0 && file;) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
    file.write(piece.data(), static_cast<std::streamsize>(size));
    left -= size;
  }
  if (!file.flush()) throw std::runtime_error("cannot write the speed-test file " + speedTestFile_);
}

HttpResponse ServerApp::Dispatch(const HttpRequest& request) {
  const bool get = request.method == "GET" || request.method == "HEAD";
  const auto route = routes_.find({get ? "GET" : request.method, request.path});
  if (route != routes_.end()) return route->second(request);
  if (get && request.path.starts_with("/downloads/")) {
    return Download(request.path.substr(std::string_view("/downloads/").size()));
  }
  return HttpResponse::Text(404, "Not Found", kPlain);
}

// A customer number or data path as the tool sends it: Windows-1252 text of at most `most`
// characters, no control characters and none of the bytes the code page leaves unassigned.
bool DataPathText(const std::string& ansi, size_t most) {
  return ansi.size() <= most && std::none_of(ansi.begin(), ansi.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
                  byte == 0x90 || byte == 0x9D;
         });
}

// A lookup's answer goes into the customer's data path as it is, so it is the stored path or
// nothing, never an error text. Storing one is refused beyond the limits, and what is stored
// counts against the store's size and the address's quota.
HttpResponse ServerApp::DataPath(const HttpRequest& request) {
  const FormData query = FormData::Parse(request.query).value_or(FormData());
  const std::string customerAnsi = query.Value("CustomerID").value_or("");
  const bool customerValid = !customerAnsi.empty() && DataPathText(customerAnsi, kMaxCustomerBytes);
  const std::string customer = CodePage::AnsiToUtf8(customerAnsi);
  if (query.Value("SetThis") == "1") {
    const auto given = query.Value("SVData");
    if (!given) return HttpResponse::Text(400, "ERROR : SVData is missing", kPlain);
    const std::string pathAnsi = *given;
    if (!customerValid) {
      return HttpResponse::Text(400, "ERROR : CustomerID is missing, too long or no text", kPlain);
    }
    if (!DataPathText(pathAnsi, kMaxDataPathBytes)) {
      return HttpResponse::Text(400, "ERROR : SVData is too long or no path", kPlain);
    }
    const std::string path = CodePage::AnsiToUtf8(pathAnsi);
    const uint64_t bytes = customer.size() + path.size();
    if (!quota_.Take(request.remoteAddress, bytes)) {
      return HttpResponse::Text(
          429, "ERROR : too much data from this address, please try again later", kPlain);
    }
    try {
      submissions_.SetDefaultPath(customer, path);
    } catch (const Submissions::Full&) {
      quota_.Give(request.remoteAddress, bytes);
      return HttpResponse::Text(507, "ERROR : the store is full", kPlain);
    }
  }
  std::optional<std::string> stored;
  try {
    if (customerValid) stored = submissions_.DefaultPath(customer);
  } catch (const std::exception& failure) {
    HttpDaemon::LogFailure(request, failure.what());  // the answer stays a path or nothing
  }
  return HttpResponse::Text(200, CodePage::Utf8ToAnsi(stored.value_or("")), kPlain);
}

// Programs and their ".sig" files, signed offline: this process holds no private key.
HttpResponse ServerApp::Download(const std::string& name) {
  const std::string path = options_.downloadsFolder + "/" + name;
  std::error_code error;
  if (options_.downloadsFolder.empty() || !SafeDownloadName(name) ||
      !std::filesystem::is_regular_file(path, error)) {
    return HttpResponse::Text(404, "Not Found", kPlain);
  }
  HttpResponse response;
  response.contentType = "application/octet-stream";
  response.file = path;
  return response;
}

HttpResponse ServerApp::Post(const HttpRequest& request) {
  const auto& form = request.form;
  const auto signature = form ? form->Value("signatur") : std::nullopt;
  if (!signature) return HttpResponse::Text(400, "ERROR : malformed form data", kPlain);
  const bool hex =
      signature->size() == 32 && std::all_of(signature->begin(), signature->end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      });
  if (!hex) return HttpResponse::Text(400, "ERROR : signatur is no MD5 digest", kPlain);
  Submissions::Submission submission;
  submission.computer = CodePage::AnsiToUtf8(form->Value("computername").value_or(""));
  submission.customerKaromat = CodePage::AnsiToUtf8(form->Value("kdnrkr").value_or(""));
  submission.customerSortiva = CodePage::AnsiToUtf8(form->Value("kdnrsv").value_or(""));
  submission.signature = *signature;
  const auto fileName = form->Value("filename");
  try {
    return fileName ? StoreFile(request, std::move(submission), CodePage::AnsiToUtf8(*fileName))
                    : StoreReport(request, std::move(submission));
  } catch (const NoRoom& full) {
    HttpDaemon::LogFailure(request, full.what());
    return HttpResponse::Text(507, "ERROR : the store is full", kPlain);
  }
}

// The report's signature is the MD5 of its bytes as they came and the key: it was computed
// while they arrived. The stored text is UTF-8, converted piece by piece.
HttpResponse ServerApp::StoreReport(const HttpRequest& request,
                                    Submissions::Submission submission) {
  const FormData& form = *request.form;
  const uint64_t size = form.Size("testresult").value_or(0);
  if (size > kMaxReportBytes)
    return HttpResponse::Text(413, "ERROR : testresult is too large", kPlain);
  const Md5Stream* arrived = form.Digest("testresult");
  Md5Stream digest = arrived ? *arrived : Md5Stream();
  digest.Update(CodePage::Utf16ToAnsi(CodePage::Utf8ToUtf16(options_.signatureKey), '\0'));
  if (submission.signature != vlmCodeHex().EnCode(CodePage::AnsiToUtf8(digest.Bytes()), true)) {
    return HttpResponse::Text(400, "ERROR : signature mismatch", kPlain);
  }
  submission.kind = "report";
  // The stored size is known before the store is asked for room: a look through the text.
  form.Pieces("testresult", [&submission](std::string_view piece) {
    submission.maxContentBytes += CodePage::AnsiToUtf8(piece).size();
    return true;
  });
  submission.content = [&form](const Submissions::Writer& write) {
    form.Pieces("testresult", [&write](std::string_view piece) {
      write(CodePage::AnsiToUtf8(piece));
      return true;
    });
  };
  return Keep(request.remoteAddress, submission);
}

// A file goes with a report of its computer, or with the key's own signature. It is decoded
// from the spooled text straight into the stored file.
HttpResponse ServerApp::StoreFile(const HttpRequest& request, Submissions::Submission submission,
                                  const std::string& fileName) {
  const FormData& form = *request.form;
  const bool signedReport =
      submission.signature == Signature("", options_.signatureKey) ||
      submissions_.KnownReportSignature(submission.computer, submission.signature);
  if (!signedReport) return HttpResponse::Text(400, "ERROR : signature mismatch", kPlain);
  const TaggedName tags = SplitTags(fileName);
  const auto most = MostFileBytes(form, tags.base64, tags.zlib);
  if (!most) return HttpResponse::Text(413, "ERROR : the file is too large", kPlain);
  submission.kind = "file";
  submission.fileName = tags.name;
  submission.maxContentBytes = *most;
  auto outcome = FileDecoder::Outcome::Decoded;
  std::string head;  // the first bytes, which say how large a bitmap's picture is
  submission.content = [&](const Submissions::Writer& write) {
    const uint64_t size = form.Size("testresult").value_or(0);
    const auto keep = [&](std::string_view piece) {
      head.append(piece.substr(0, std::min(piece.size(), kBitmapHead - head.size())));
      write(piece);
    };
    FileDecoder decoder(tags.base64, tags.zlib, options_.maxFileBytes, keep,
                        tags.base64 ? size / 4 * 3 + 3 : size);
    form.Pieces("testresult", [&decoder](std::string_view piece) { return decoder.Add(piece); });
    outcome = decoder.Finish();
    // The store removes what it wrote of a file that did not decode.
    if (outcome != FileDecoder::Outcome::Decoded) throw NotDecoded();
  };
  if (BitmapHeader::IsBitmapName(tags.name)) {
    submission.previewState = [&] { return PreviewState(request.remoteAddress, head); };
  }
  try {
    return Keep(request.remoteAddress, submission);
  } catch (const NotDecoded&) {
    return outcome == FileDecoder::Outcome::TooLarge
               ? HttpResponse::Text(413, "ERROR : the file is too large", kPlain)
               : HttpResponse::Text(400, "ERROR : the file does not decode", kPlain);
  }
}

// A bitmap's preview waits for the queue; its decoded pixels count against what the address
// may store, so that small posts of huge pictures cannot keep the queue busy.
std::string ServerApp::PreviewState(const std::string& address, const std::string& head) {
  const BitmapHeader header = BitmapHeader::Peek(head);
  if (header.verdict != BitmapHeader::Verdict::Whole) return "waiting";  // the queue says why
  const uint64_t decoded = std::min(header.DecodedBytes(), options_.previews.decodedBytes);
  return quota_.Take(address, decoded) ? "waiting" : "refused";
}

// Stores within what the client's address may store this hour; bytes that were not stored
// after all are given back.
HttpResponse ServerApp::Keep(const std::string& address,
                             const Submissions::Submission& submission) {
  const uint64_t bytes = submission.maxContentBytes + submission.computer.size() +
                         submission.customerKaromat.size() + submission.customerSortiva.size() +
                         submission.signature.size() + submission.fileName.size();
  if (!quota_.Take(address, bytes)) {
    return HttpResponse::Text(
        429, "ERROR : too much data from this address, please try again later", kPlain);
  }
  try {
    const int64_t number = submissions_.Store(submission);
    if (submission.previewState) previews_.Add(number);
    return HttpResponse::Text(200, "OK " + std::to_string(number), kPlain);
  } catch (...) {
    quota_.Give(address, bytes);
    throw;
  }
}

// The most bytes a file post's file can have, which the store holds back while it is written:
// a compressed file's length in front, or what its text can give; nothing when the length in
// front is larger than a file may be.
std::optional<uint64_t> ServerApp::MostFileBytes(const FormData& form, bool base64,
                                                 bool zlib) const {
  const uint64_t size = form.Size("testresult").value_or(0);
  const uint64_t packed = base64 ? size / 4 * 3 + 3 : size;
  if (!zlib) return std::min(options_.maxFileBytes, packed);
  Bytes head;
  FileDecoder bytes(base64, false, UINT64_MAX, [&head](std::string_view piece) {
    head.append(piece.substr(0, std::min(piece.size(), 4 - head.size())));
  });
  form.Pieces("testresult", [&](std::string_view piece) {
    bytes.Add(piece);
    return head.size() < 4;
  });
  if (head.size() < 4) bytes.Finish();
  if (head.size() < 4) return 0;  // too short to decode: the decoder says so
  uint32_t length = 0;
  for (size_t i = 0; i < 4; ++i) length |= uint32_t{static_cast<unsigned char>(head[i])} << (8 * i);
  switch (FileDecoder::Judge(length, packed, options_.maxFileBytes)) {
    case FileDecoder::Outcome::TooLarge:
      return {};
    case FileDecoder::Outcome::Damaged:
      return 0;  // the decoder says so
    default:
      return length;
  }
}

}  // namespace velmora::server
