/*
 * Reads each setting of the tool from one HKLM key through Read, which trims the stored text and
 * falls back to a built-in default when the value is missing or blank. Number adds a strict
 * whole-number parse on top of Read. RunRequestLimit combines two such numbers into one duration.
 */
#include "platform/machine/ToolSettings.h"

#include <algorithm>
#include <charconv>

#include "base/Trim.h"
#include "platform/registry/Registry.h"

namespace velmora {

std::string ToolSettings::Read(const char* name, const char* fallback) const {
  vlmRegistry::Args args;
  args.KeyPath = kKey;
  args.MainKey = hkey::LocalMachine;
  args.WriteBack = 0;
  const std::string value(Trim(registry_.Value(name, fallback, args)));
  // Trimming happens before this test, so a value of only blanks also gives the fallback.
  return value.empty() ? fallback : value;
}

std::string ToolSettings::ServiceServer() const {
  // Every trailing '/' is stripped, not just one, so a path can be appended after a single "/".
  std::string server = Read("ServiceServer", "http://service.velmora.de");
  while (server.ends_with('/')) server.pop_back();
  return server;
}

std::string ToolSettings::Site(char letter) const {
  switch (letter) {
    case 'A':
      return Read("SiteA", "http://www.velmora.de");
    case 'B':
      return Read("SiteB", "http://www.web.de");
    case 'C':
      return Read("SiteC", "http://www.t-online.de");
    case 'D':
      return Read("SiteD", "http://www.google.de");
    case 'E':
      return Read("SiteE", "http://www.microsoft.com");
    default:
      return "";
  }
}

std::string ToolSettings::TAVDefaultServer() const {
  return Read("TAVDefaultServer", "http://online.velmora.de/tavportal/");
}

std::string ToolSettings::ReportSignatureKey() const {
  return Read("ReportSignatureKey", "VlmST-01");
}

std::string ToolSettings::DownloadPublicKey() const {
  return Read("DownloadPublicKey", "");
}

uint64_t ToolSettings::HTTPTotalTimeOutS() const {
  return Number("HTTPTotalTimeOutS", 600);
}

uint64_t ToolSettings::RunRequestTimeOutS() const {
  return Number("RunRequestTimeOutS", 15);
}

std::chrono::seconds ToolSettings::RunRequestLimit() const {
  // The defaults 600 and 15 give 15 s; a run limit set above the HTTP total is cut down to that
  // total.
  const uint64_t seconds = std::min(HTTPTotalTimeOutS(), RunRequestTimeOutS());
  // Capped at INT32_MAX seconds before the signed conversion.
  return std::chrono::seconds(static_cast<int64_t>(std::min<uint64_t>(seconds, INT32_MAX)));
}

uint64_t ToolSettings::RunConditionBodyBytes() const {
  return Number("RunConditionBodyBytes", 4ull << 20);
}

uint64_t ToolSettings::HTTPMaxBodyBytes() const {
  return Number("HTTPMaxBodyBytes", 256ull << 20);
}

uint64_t ToolSettings::Number(const char* name, uint64_t fallback) const {
  const std::string text = Read(name, "");
  uint64_t value = 0;
  // The whole text must be plain digits: "", "0", "-5", "+5", "15s" and a number beyond uint64 all
  // give the fallback.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}

}  // namespace velmora
