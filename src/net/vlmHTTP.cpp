#include "net/vlmHTTP.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/HexDigit.h"
#include "base/TextCompare.h"
#include "base/ThisProcess.h"
#include "base/Trim.h"
#include "base/Utf8Text.h"
#include "codec/CodePage.h"
#include "net/ProxyConfig.h"
#include "net/UrlParts.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

constexpr size_t kChunk = 1024;
constexpr long kReadBuffer = 256L << 10;
constexpr curl_off_t kMaxReserve = 256 << 20;
constexpr long kConnectTimeoutMs = 10000;
constexpr long kIdleMs = 30000;
constexpr long kProxyAuthRequired = 407;
// The system errors our own limits report, as the platform numbers them.
constexpr int32_t kTotalTimeOut = 110;
constexpr int32_t kBodyTooLarge = 27;
constexpr int32_t kInternetTimeout = 12002;
constexpr const char* kVersion = "[0001.0000.0000]";

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string DefaultUserAgent() {
  const std::string program = ThisProcess::ProgramPath();
  const std::string name =
      program.empty() ? "VelmoraST" : std::filesystem::path(program).stem().string();
  return name + " - " + kVersion;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find("\r\n", start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + 2;
  }
  return lines;
}

}  // namespace

// One request on the wire. libcurl hands over the answer's head line by line and then its
// body; the head is taken whole at its end (status, errors, header events), so that the body
// chunks follow in the events' fixed order (head first, then the body), without holding the
// body back.
struct vlmHTTP::Transfer {
  using TimePoint = std::chrono::steady_clock::time_point;

  Transfer(vlmHTTP* owner, CURL* handle) : owner(owner), handle(handle), start(owner->Now()) {}

  vlmHTTP* owner;
  CURL* handle;
  int attempt = 0;
  int32_t mode = kBytes;
  TimePoint start;
  TimePoint lastByte = start;
  curl_off_t seenDown = 0;
  curl_off_t seenUp = 0;
  uint64_t received = 0;
  Bytes pending;               // body bytes not yet making a whole chunk
  Bytes surrogate;             // UTF-16: a high surrogate waiting for its partner
  Bytes body;                  // as it came (8-bit), or as text (UTF-16), up to the keep limit
  std::string text;            // the last chunk as text, for the events
  const Sink* sink = nullptr;  // takes an 8-bit body's bytes instead of the body
  bool keptAll = false;        // the body holds as much as the owner keeps
  std::vector<std::string> headers;
  bool answered = false;         // the final answer's head has been taken
  bool resend = false;           // a proxy login was given: the request goes out again
  bool stopped = false;          // the owner cancelled or a handler failed
  bool idle = false;             // no byte arrived for the idle time
  int32_t limit = 0;             // 110: the total time ran out; 27: the body grew too large
  bool connected = false;        // the connection to the server (or proxy) stands
  std::exception_ptr failure{};  // what a handler threw; it travels on once libcurl returned

  long Status() const {
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  // Runs a step inside a libcurl callback: a handler's exception is kept for later and the
  // transfer stops.
  template <class Step>
  size_t Guarded(Step step) {
    try {
      return step();
    } catch (...) {
      failure = std::current_exception();
      stopped = true;
      return 0;
    }
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.Guarded([&] { return transfer.TakeHeaderLine(data, size * count); });
  }

  size_t TakeHeaderLine(const char* data, size_t bytes) {
    lastByte = owner->Now();
    const std::string line(Trim(std::string_view(data, bytes), "\r\n"));
    if (line.starts_with("HTTP/")) headers.clear();
    if (!line.empty()) {
      headers.push_back(line);
      return bytes;
    }
    return TakeHead() ? bytes : 0;
  }

  // The end of an answer's head: the status is stored, then errors and header events are
  // raised. False when the request goes out again (new proxy login) or the owner stopped it.
  bool TakeHead() {
    const long status = Status();
    owner->lastResponseCode_ = static_cast<int32_t>(status);
    if (status == kProxyAuthRequired && attempt < 2) {
      if (owner->AskProxyLogin()) {
        resend = true;
        return false;
      }
    } else if (status == kProxyAuthRequired) {
      owner->RaiseError(3,
                        "You have specified 3 times the wrong User and Password for the proxy "
                        "authentication.");
    } else if (status != 200) {
      owner->RaiseError(4, "Invalid HttpQueryInfo result: " + std::to_string(status) + " (0)");
    }
    answered = true;
    if (owner->enumerateHeaders_) owner->EnumerateHeaders(RawHeaders());
    ReserveForAnnouncedLength();
    return true;
  }

  std::string RawHeaders() const {
    std::string raw;
    for (const auto& line : headers) raw += line + "\r\n";
    return raw + "\r\n";
  }

  std::string ContentEncoding() const {
    for (const auto& line : headers) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos &&
          CompareText(line.substr(0, colon), "Content-Encoding", TextCompareMode) == 0) {
        return std::string(Trim(std::string_view(line).substr(colon + 1)));
      }
    }
    return {};
  }

  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    return transfer.Guarded([&] { return transfer.TakeBody(data, size * count); });
  }

  size_t TakeBody(const char* data, size_t bytes) {
    lastByte = owner->Now();
    if (stopped || (!answered && !TakeHead())) return 0;
    std::string_view incoming(data, bytes);
    // Every byte counts, whether a handler keeps it or not; the rest of the body is not read.
    const uint64_t allowed = owner->maxBodyBytes_ - std::min(received, owner->maxBodyBytes_);
    if (incoming.size() > allowed) {
      incoming = incoming.substr(0, static_cast<size_t>(allowed));
      limit = kBodyTooLarge;
    }
    received += incoming.size();
    // Without the chunk events an 8-bit body goes on as it came, in the pieces libcurl reads.
    const bool events = owner->downloadEvents_ && owner->Events.PackageArrived;
    if (!events && mode == kBytes && pending.empty()) {
      if (!incoming.empty() && !Deliver(incoming, false)) return Stop();
      return limit ? 0 : bytes;
    }
    if (!pending.empty()) {
      const size_t missing = std::min(kChunk - pending.size(), incoming.size());
      pending.append(incoming.substr(0, missing));
      incoming.remove_prefix(missing);
      if (pending.size() == kChunk && !Flush()) return Stop();
    }
    for (; incoming.size() >= kChunk; incoming.remove_prefix(kChunk)) {
      if (!Deliver(incoming.substr(0, kChunk), false)) return Stop();
    }
    pending.append(incoming);
    return limit ? 0 : bytes;
  }

  // Hands one chunk to the owner; false once the owner asked to stop. A chunk is converted to
  // text only for the events and for UTF-16 bodies: an 8-bit body is kept as its bytes and
  // converted once at the end.
  bool Deliver(std::string_view chunk, bool last) {
    if (mode == kDetect) mode = chunk.size() >= 2 && chunk[1] == '\0' ? kUtf16 : kBytes;
    const bool events = owner->downloadEvents_ && owner->Events.PackageArrived;
    // An ASCII chunk is its own text.
    const bool ascii = events && mode != kUtf16 && Utf8Text::AsciiEnd(chunk, 0) == chunk.size();
    if (!ascii && (events || mode == kUtf16)) Text(chunk, last, text);
    bool doNotAdd = false;
    if (events) owner->Events.PackageArrived(ascii ? chunk : std::string_view(text), doNotAdd);
    if (!doNotAdd && sink && mode != kUtf16) {
      (*sink)(chunk);
    } else if (!doNotAdd && !keptAll) {
      const std::string_view kept = mode == kUtf16 ? std::string_view(text) : chunk;
      const size_t room = static_cast<size_t>(std::min<uint64_t>(
          owner->keepLimit_ - std::min<uint64_t>(owner->keepLimit_, body.size()), kept.size()));
      keptAll = room < kept.size();
      body.append(mode == kUtf16 ? Utf8Text::LeftBytes(text, room) : kept.substr(0, room));
    }
    return !owner->cancel_;
  }

  // The chunk as text of the body's mode. UTF-16 text keeps a high surrogate at a chunk's end
  // for the next chunk, so that a pair split between chunks is one character.
  void Text(std::string_view chunk, bool last, std::string& out) {
    if (mode != kUtf16) {
      CodePage::AnsiToUtf8(chunk, out);
      return;
    }
    Bytes units = surrogate + std::string(chunk.substr(0, chunk.size() & ~size_t{1}));
    surrogate.clear();
    if (!last && units.size() >= 2) {
      const auto high = static_cast<unsigned char>(units[units.size() - 1]);
      if (high >= 0xD8 && high <= 0xDB) {
        surrogate = units.substr(units.size() - 2);
        units.resize(units.size() - 2);
      }
    }
    out = CodePage::Utf16LeToUtf8(units);
  }

  // The body as the owner gets it: text, cut to the keep limit at a character's end.
  std::string TakeText() {
    if (mode == kUtf16) return std::move(body);
    std::string converted = CodePage::AnsiToUtf8(body);
    if (converted.size() > owner->keepLimit_) {
      converted = Utf8Text::LeftBytes(converted, static_cast<size_t>(owner->keepLimit_));
    }
    return converted;
  }

  // The last bytes of the body, however few.
  bool Flush() {
    const bool go = (pending.empty() && surrogate.empty()) || Deliver(pending, true);
    pending.clear();
    return go;
  }

  size_t Stop() {
    stopped = true;
    return 0;
  }

  bool Connected() {
    if (!connected) {
      curl_off_t took = 0;
      connected = curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &took) == CURLE_OK && took > 0;
    }
    return connected;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto now = transfer.owner->Now();
    if (down != transfer.seenDown || up != transfer.seenUp) {
      transfer.seenDown = down;
      transfer.seenUp = up;
      transfer.lastByte = now;
    }
    if (now - transfer.start >= transfer.owner->totalTime_) {
      transfer.limit = kTotalTimeOut;
      return 1;
    }
    // Until the connection stands, its own time limit (libcurl's) decides: the idle one, as long
    // as it, could otherwise come first and make a connection never made look like a silent
    // server.
    if (!transfer.Connected()) return 0;
    const auto idleLimit = std::chrono::milliseconds(
        transfer.owner->timeoutMs_ > 0 ? transfer.owner->timeoutMs_ : kIdleMs);
    if (now - transfer.lastByte >= idleLimit) {
      transfer.idle = true;
      return 1;
    }
    return 0;
  }

  // Saves the regrowing of the body for large downloads; a bogus length costs nothing more
  // than the cap.
  void ReserveForAnnouncedLength() {
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const auto most = static_cast<curl_off_t>(std::min<uint64_t>(owner->keepLimit_, kMaxReserve));
    if (length > 0) body.reserve(static_cast<size_t>(std::min<curl_off_t>(length, most)));
  }

  // Makes the transfer ready to go out once more.
  void Restart() {
    ++attempt;
    resend = answered = idle = false;
    headers.clear();
    pending.clear();
    start = lastByte = owner->Now();
    seenDown = seenUp = 0;
  }
};

vlmHTTP::vlmHTTP(std::string userAgent, ProxySource proxySource)
    : userAgent_(userAgent.empty() ? DefaultUserAgent() : std::move(userAgent)),
      proxySource_(std::move(proxySource)) {
  GlobalInit();
}

vlmHTTP::~vlmHTTP() = default;

ProxyConfig vlmHTTP::MachineProxy() const {
  return proxySource_ ? proxySource_() : ProxyConfig{};
}

void vlmHTTP::CloseSession(bool /*force*/) {
  // Each request uses a connection of its own; there is no session to keep between calls.
}

void vlmHTTP::SetProxyServer(const std::string& value) {
  proxyServer_ = value;
  accessType_ = value.empty() ? 0 : 3;
}

vlmHTTP::Target vlmHTTP::SplitURL(const std::string& url) {
  const UrlParts parts = UrlParts::Split(url);
  if (!parts.hasSlashes) return {};
  return {parts.host, parts.port.value_or(80), parts.object};
}

std::string vlmHTTP::EncodeURL(std::string& text) {
  if (customEncoding_) {
    if (Events.CustomEncode) Events.CustomEncode(text);
    return text;
  }
  std::string encoded;
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 1;
    const std::string character = text.substr(at, length);
    at += length;
    const Bytes ansi = CodePage::Utf8ToAnsi(character, '\0');
    const bool inCodePage = ansi.size() == 1 && (ansi[0] != '\0' || character[0] == '\0');
    const auto byte = static_cast<unsigned char>(inCodePage ? ansi[0] : 0);
    if (!inCodePage) {
      encoded += character;  // no character of the code page: left as it is
    } else if (byte < 0x80 && std::isalnum(byte)) {
      encoded += static_cast<char>(byte);
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kUpperHexDigits[byte >> 4];
      encoded += kUpperHexDigits[byte & 0x0F];
    }
  }
  text = encoded;
  return text;
}

std::string vlmHTTP::FieldsToString(const std::vector<std::string>& fields) {
  std::string text;
  for (const auto& item : fields) {
    const size_t equals = item.find('=');
    std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
    text += item.substr(0, equals) + "=" + EncodeURL(value) + "&";
  }
  if (!text.empty()) text.pop_back();
  return text + "\r\n";
}

void vlmHTTP::RaiseError(int32_t number, std::string description) {
  if (Events.Error) Events.Error(number, description);
}

bool vlmHTTP::AskProxyLogin() {
  bool cancelDisplay = false;
  if (Events.ProxyLogIn) Events.ProxyLogIn(proxyUser_, proxyPassword_, cancelDisplay);
  const bool handlerGaveNothing = proxyUser_.empty() && proxyPassword_.empty();
  if (handlerGaveNothing && !cancelDisplay) {
    // The owner left the login to the system, which asks the user itself.
    std::string user = proxyUser_;
    std::string password = proxyPassword_;
    if (Ui::Get().PromptCredentials("Proxy-Authentifikation", user, password)) {
      proxyUser_ = user;
      proxyPassword_ = password;
    }
  }
  return !proxyUser_.empty() || !proxyPassword_.empty();
}

bool vlmHTTP::ProxyServerIsUsed(std::string& errorText, int32_t& accessType) const {
  errorText.clear();
  const ProxyConfig config = MachineProxy();
  if (config.queryError != 0) {
    accessType = -1;
    errorText = "InternetQueryOption(0, 38, mInternetProxyInfo, 4096) failed. GetLastError = " +
                std::to_string(config.queryError);
    return false;
  }
  accessType = config.accessType;
  switch (accessType) {
    case 1:
      return false;
    case 0:
    case 3:
    case 4:
      return true;
    default:
      errorText = "Unknown AccessType : " + std::to_string(accessType);
      return false;
  }
}

void vlmHTTP::EnumerateHeaders(const std::string& raw) {
  bool cancel = false;
  if (Events.ResponseHeaderRaw) Events.ResponseHeaderRaw(raw, cancel);
  if (cancel || raw.size() <= 2) return;
  for (const auto& line : Lines(raw)) {
    std::string name = line;
    std::string value = line;
    if (const size_t colon = line.find(':'); colon != std::string::npos) {
      name = line.substr(0, colon);
      const size_t next = line.find(':', colon + 1);
      value = line.substr(colon + 1, next == std::string::npos ? next : next - colon - 1);
    }
    name = std::string(Trim(name));
    value = std::string(Trim(value));
    if (name.empty() && value.empty()) continue;
    if (Events.ResponseHeaderValueEnumeration) {
      Events.ResponseHeaderValueEnumeration(name, value, cancel);
    }
    if (cancel) return;
  }
}

std::string vlmHTTP::Request(const std::string& url, const std::string& verb,
                             const std::string& headers, const std::string& referer,
                             const Bytes* body, bool asBytes, const Sink* sink) {
  busy_ = true;
  // Handlers may throw (a termination request among others): the flag and the handles must
  // not outlive the call then.
  const std::unique_ptr<bool, void (*)(bool*)> busy(&busy_, [](bool* flag) { *flag = false; });
  lastUrl_ = url;
  lastResponseCode_ = 0;
  lastConnectTimedOut_ = false;
  lastBodyComplete_ = false;
  cancel_ = false;
  const Target target = SplitURL(url);
  const std::unique_ptr<CURL, void (*)(CURL*)> owned(curl_easy_init(), &curl_easy_cleanup);
  CURL* handle = owned.get();
  Transfer transfer(this, handle);
  transfer.mode = asBytes ? kBytes : isUnicode_;
  transfer.sink = sink;
  const std::unique_ptr<curl_slist, void (*)(curl_slist*)> lines(
      HeaderLines(headers, body != nullptr), &curl_slist_free_all);
  // The object goes on the request line byte for byte, in the 8-bit code page; through a proxy
  // the line names the whole address.
  const std::string server = "http://" + target.host + ":" + std::to_string(target.port);
  const std::string proxy = accessType_ == 3 ? proxyServer_ : MachineProxy().ProxyFor(target.host);
  const std::string requestTarget =
      (proxy.empty() ? "" : server) + "/" + CodePage::Utf8ToAnsi(target.object);
  curl_easy_setopt(handle, CURLOPT_URL, (server + "/").c_str());
  curl_easy_setopt(handle, CURLOPT_REQUEST_TARGET, requestTarget.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
  curl_easy_setopt(handle, CURLOPT_NOBODY, verb == "HEAD" ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent_.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, lines.get());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Large reads: a large download takes few calls into the kernel.
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReadBuffer);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
  if (!referer.empty()) curl_easy_setopt(handle, CURLOPT_REFERER, referer.c_str());
  if (body) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  // An empty proxy means a direct connection, whatever the host's variables say.
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
  if (!serverUser_.empty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, serverUser_.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, serverPassword_.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   timeoutMs_ > 0 ? timeoutMs_ : kConnectTimeoutMs);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);

  CURLcode result = CURLE_OK;
  while (true) {
    if (!proxyUser_.empty() || !proxyPassword_.empty()) {
      curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
    }
    result = curl_easy_perform(handle);
    if (transfer.failure) std::rethrow_exception(transfer.failure);
    if (!transfer.resend) break;
    transfer.Restart();
  }
  // A head that ended without its closing blank line is taken as it came.
  if (!transfer.answered && transfer.Status() != 0 && !transfer.stopped) transfer.TakeHead();
  if (!transfer.answered) {
    curl_off_t connected = 0;
    curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
    lastConnectTimedOut_ =
        connected == 0 && (result == CURLE_OPERATION_TIMEDOUT || transfer.limit == kTotalTimeOut);
    RaiseSendFailure(handle, result, transfer.idle ? kInternetTimeout : transfer.limit);
    return {};
  }
  // The read stops when the call fails or nothing more comes: what was read is the body.
  lastBodyComplete_ = result == CURLE_OK && !transfer.limit && !transfer.stopped;
  if (!transfer.stopped) transfer.Flush();
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (transfer.limit)
    RaiseError(2, "Failed to open Request. (" + std::to_string(transfer.limit) + ")");
  std::string text = asBytes ? std::move(transfer.body) : transfer.TakeText();
  if (!acceptEncoding_.empty() && Events.CustomResponseDecoding) {
    const std::string encoding = transfer.ContentEncoding();
    if (!encoding.empty()) Events.CustomResponseDecoding(text, encoding);
  }
  return text;
}

curl_slist* vlmHTTP::HeaderLines(const std::string& headers, bool post) const {
  curl_slist* lines = nullptr;
  if (!acceptEncoding_.empty()) {
    lines = curl_slist_append(lines, ("Accept-Encoding: " + acceptEncoding_).c_str());
  }
  bool accept = false;
  bool contentType = false;
  for (const auto& line : Lines(headers)) {
    if (line.empty()) continue;
    const std::string name(Trim(std::string_view(line).substr(0, line.find(':'))));
    accept = accept || CompareText(name, "Accept", TextCompareMode) == 0;
    contentType = contentType || CompareText(name, "Content-Type", TextCompareMode) == 0;
    lines = curl_slist_append(lines, line.c_str());
  }
  // Only what the caller wrote: libcurl's own Accept, Content-Type and Expect lines stay out.
  if (!accept) lines = curl_slist_append(lines, "Accept:");
  if (post && !contentType) lines = curl_slist_append(lines, "Content-Type:");
  return curl_slist_append(lines, "Expect:");
}

void vlmHTTP::RaiseSendFailure(void* handle, int result, int32_t limit) {
  long osError = 0;
  curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_OS_ERRNO, &osError);
  const bool noConnection =
      result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
      result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_URL_MALFORMAT ||
      result == CURLE_OPERATION_TIMEDOUT || lastConnectTimedOut_;
  if (noConnection) {
    RaiseError(0, "Internet Connection not available (" + std::to_string(osError) + ")");
    RaiseError(1, "Internet Connection not available");
    return;
  }
  const int32_t code = limit ? limit : static_cast<int32_t>(result);
  RaiseError(2, "Failed to open Request. (" + std::to_string(code) + ")");
}

std::string vlmHTTP::HTTPGET(const std::string& url, const std::string& referer,
                             const std::string& headers, const std::string& verb) {
  return Request(url, verb, headers, referer, nullptr);
}

Bytes vlmHTTP::HTTPGETBytes(const std::string& url, const std::string& referer,
                            const std::string& headers, const std::string& verb) {
  return Request(url, verb, headers, referer, nullptr, true);
}

void vlmHTTP::HTTPGETInto(const std::string& url, const Sink& sink, const std::string& verb) {
  Request(url, verb, "", "", nullptr, true, &sink);
}

std::string vlmHTTP::HTTPPOST(const std::string& url,
                              const std::optional<std::vector<std::string>>& fields,
                              const Bytes& rawData, const std::string& headers,
                              const std::string& referer) {
  const Bytes body = (fields ? CodePage::Utf8ToAnsi(FieldsToString(*fields)) : Bytes()) + rawData;
  return Request(url, "POST", headers, referer, &body);
}

}  // namespace velmora
