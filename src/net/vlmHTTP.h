#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "net/ProxyConfig.h"

struct curl_slist;

namespace velmora {

// The tool's HTTP client: one synchronous request per call, plain HTTP/1.0 whatever the
// scheme, the whole answer read in 1024-byte chunks into a string. Progress, errors and the
// proxy login reach the owner as events; failures never throw.
class vlmHTTP {
 public:
  struct EventList {
    std::function<void()> PleaseTerminate;
    std::function<void(std::string_view chunk, bool& doNotAdd)> PackageArrived;
    std::function<void(std::string& user, std::string& password, bool& cancelDisplay)> ProxyLogIn;
    std::function<void(int32_t& number, std::string& description)> Error;
    std::function<void(std::string& text)> CustomEncode;
    std::function<void(std::string& body, const std::string& contentEncoding)>
        CustomResponseDecoding;
    std::function<void(const std::string& headers, bool& cancel)> ResponseHeaderRaw;
    std::function<void(const std::string& name, const std::string& value, bool& cancel)>
        ResponseHeaderValueEnumeration;
    std::function<void(int32_t sent, int32_t total)> UploadProgress;
  };
  EventList Events;

  // Body text modes.
  static constexpr int32_t kDetect = 0;
  static constexpr int32_t kUtf16 = 1;
  static constexpr int32_t kBytes = 2;

  // Where requests with the preconfigured access type learn the machine's proxy; without
  // one they go direct.
  using ProxySource = std::function<ProxyConfig()>;

  explicit vlmHTTP(std::string userAgent = "", ProxySource proxySource = {});
  ~vlmHTTP();
  vlmHTTP(const vlmHTTP&) = delete;
  vlmHTTP& operator=(const vlmHTTP&) = delete;

  std::string HTTPGET(const std::string& url, const std::string& referer = "",
                      const std::string& headers = "", const std::string& verb = "GET");
  // The same for a body wanted as it came, byte for byte (a program, a file, a signature):
  // never converted to text.
  Bytes HTTPGETBytes(const std::string& url, const std::string& referer = "",
                     const std::string& headers = "", const std::string& verb = "GET");
  // The same with the bytes handed to `sink` as they come instead of being kept: a download
  // of any size holds none of its body.
  using Sink = std::function<void(std::string_view bytes)>;
  void HTTPGETInto(const std::string& url, const Sink& sink, const std::string& verb = "GET");
  // `fields` are "name=value" items (nothing: no fields string at all).
  std::string HTTPPOST(const std::string& url,
                       const std::optional<std::vector<std::string>>& fields,
                       const Bytes& rawData = "", const std::string& headers = "",
                       const std::string& referer = "");
  // Encodes in place as form data does (Windows-1252 escapes, "+" for a blank) and returns it.
  std::string EncodeURL(std::string& text);
  void Cancel() { cancel_ = true; }
  // Whether the machine sends web requests through a proxy, with the platform's access type
  // (1 direct, 3 proxy; -1 when the settings cannot be read, with the reason in `errorText`).
  bool ProxyServerIsUsed(std::string& errorText, int32_t& accessType) const;
  void CloseSession(bool force = false);

  const std::string& UserAgent() const { return userAgent_; }
  void SetUserAgent(const std::string& value) { userAgent_ = value; }
  const std::string& ProxyServer() const { return proxyServer_; }
  // Non-empty: this proxy (access type 3); empty: the machine's own settings (access type 0).
  void SetProxyServer(const std::string& value);
  int32_t AccessType() const { return accessType_; }
  void SetProxyUser(const std::string& value) { proxyUser_ = value; }
  void SetProxyPWD(const std::string& value) { proxyPassword_ = value; }
  void SetServerUser(const std::string& value) { serverUser_ = value; }
  void SetServerPWD(const std::string& value) { serverPassword_ = value; }
  std::string AcceptEncoding() const { return acceptEncoding_; }
  void SetAcceptEncoding(const std::string& value) { acceptEncoding_ = value; }
  void SetConnectionTimeOutMS(int32_t value) { timeoutMs_ = value; }
  // The limits of one request: its whole time, and the body bytes received (every byte
  // counts, kept or not). Either ends the read with what came so far and raises error 2.
  void SetLimits(std::chrono::seconds totalTime, uint64_t maxBodyBytes) {
    totalTime_ = totalTime;
    maxBodyBytes_ = maxBodyBytes;
  }
  // The most of a body that is kept for the caller; the rest is read and counted, not kept.
  // Checks that only need to know that an answer came keep little of a hostile endless one.
  void SetKeepLimit(uint64_t bytes) { keepLimit_ = bytes; }
  std::chrono::seconds TotalTimeLimit() const { return totalTime_; }
  static constexpr std::chrono::seconds kDefaultTotalTime{600};
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // The clock of a request's whole time and idle time; the steady clock unless a test gives
  // one. (The connect limit is libcurl's own and runs on the host's clock.)
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  static constexpr uint64_t kDefaultMaxBodyBytes = 256ull << 20;
  bool QueryKeepAlifeFromServer() const { return keepAlive_; }
  void SetQueryKeepAlifeFromServer(bool value) { keepAlive_ = value; }
  bool ReloadFromServer() const { return reload_; }
  void SetReloadFromServer(bool value) { reload_ = value; }
  int32_t IsUnicode() const { return isUnicode_; }
  void SetIsUnicode(int32_t value) { isUnicode_ = value; }
  bool DownloadEvents() const { return downloadEvents_; }
  void SetDownloadEvents(bool value) { downloadEvents_ = value; }
  bool EnumerateResponseHeader() const { return enumerateHeaders_; }
  void SetEnumerateResponseHeader(bool value) { enumerateHeaders_ = value; }
  bool UseCustomEncoding() const { return customEncoding_; }
  void SetUseCustomEncoding(bool value) { customEncoding_ = value; }
  bool UseAlternativePostSeperator() const { return alternativeSeparator_; }
  void SetUseAlternativePostSeperator(bool value) { alternativeSeparator_ = value; }
  int32_t LastResponseCode() const { return lastResponseCode_; }
  // True when the last request never got a connection in time: its name lookup or its connect
  // ran out of time (a refused connection is no time-out).
  bool LastConnectTimedOut() const { return lastConnectTimedOut_; }
  // True when the last answer's body came whole: not cut off by the connection, a limit or
  // the owner. A cut body is still handed over as it came. (A keep limit reads the whole body
  // and keeps only its start.)
  bool LastBodyComplete() const { return lastBodyComplete_; }
  const std::string& LastURL() const { return lastUrl_; }
  bool Busy() const { return busy_; }

  // Host, port and object of a URL as the client reads it: everything up to "//" is dropped,
  // the host ends at the next "/", a port follows ":" (80 when none or 0).
  struct Target {
    std::string host;
    int port = 80;
    std::string object;  // without its leading "/"
  };
  static Target SplitURL(const std::string& url);
  // The fields string: name=EncodeURL(value) joined by "&", then CR LF.
  std::string FieldsToString(const std::vector<std::string>& fields);

 private:
  ProxyConfig MachineProxy() const;
  std::chrono::steady_clock::time_point Now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
  }
  struct Transfer;

  // The answer's body as text, or as its bytes with `asBytes`.
  std::string Request(const std::string& url, const std::string& verb, const std::string& headers,
                      const std::string& referer, const Bytes* body, bool asBytes = false,
                      const Sink* sink = nullptr);
  void RaiseError(int32_t number, std::string description);
  // Errors 0 and 1 when no connection could be made in time, else 2 with the limit that ended
  // the request (110 whole time, 12002 idle) or libcurl's code.
  void RaiseSendFailure(void* handle, int result, int32_t limit);
  bool AskProxyLogin();
  void EnumerateHeaders(const std::string& raw);
  curl_slist* HeaderLines(const std::string& headers, bool post) const;

  std::string userAgent_;
  ProxySource proxySource_;
  std::string proxyServer_;
  int32_t accessType_ = 0;
  std::string proxyUser_;
  std::string proxyPassword_;
  std::string serverUser_;
  std::string serverPassword_;
  std::string acceptEncoding_;
  int32_t timeoutMs_ = 0;
  std::chrono::seconds totalTime_ = kDefaultTotalTime;
  uint64_t maxBodyBytes_ = kDefaultMaxBodyBytes;
  uint64_t keepLimit_ = UINT64_MAX;
  Clock clock_;
  bool keepAlive_ = true;
  bool reload_ = true;
  int32_t isUnicode_ = kBytes;
  bool downloadEvents_ = false;
  bool enumerateHeaders_ = false;
  bool customEncoding_ = false;
  bool alternativeSeparator_ = false;
  int32_t lastResponseCode_ = 0;
  bool lastConnectTimedOut_ = false;
  bool lastBodyComplete_ = false;
  std::string lastUrl_;
  bool busy_ = false;
  bool cancel_ = false;
};

}  // namespace velmora
