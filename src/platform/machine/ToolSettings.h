#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/registry/vlmRegistry.h"

namespace velmora {

// The tool's own settings: values under HKLM\Software\Velmora\VelmoraST, each with a built-in
// default that holds while the value is missing or empty. Reading never writes anything back.
class ToolSettings {
 public:
  static constexpr const char* kKey = "Software\\Velmora\\VelmoraST";

  explicit ToolSettings(vlmRegistry& registry) : registry_(registry) {}

  // Base address of the maker's web server, without a trailing "/".
  std::string ServiceServer() const;
  // Root address of reachability and speed-test site 'A' … 'E'; empty for any other letter.
  std::string Site(char letter) const;
  std::string TAVDefaultServer() const;
  std::string ReportSignatureKey() const;
  // Hex of the Ed25519 public key downloads are signed with; empty: none is trusted.
  std::string DownloadPublicKey() const;
  // The HTTP client's limits per request: its whole time in seconds (600) and the body bytes
  // it takes (256 MiB).
  uint64_t HTTPTotalTimeOutS() const;
  uint64_t HTTPMaxBodyBytes() const;
  // The longest one request inside a diagnostic run may take, in seconds (15), so that a run
  // ends in bounded time on a broken network.
  uint64_t RunRequestTimeOutS() const;
  // The limit of a request inside a run: the smaller of the two times.
  std::chrono::seconds RunRequestLimit() const;
  // How much of an answer a run keeps to look for a condition in it (4 MiB).
  uint64_t RunConditionBodyBytes() const;

 private:
  std::string Read(const char* name, const char* fallback) const;
  // A positive whole number written as text; the default for anything else.
  uint64_t Number(const char* name, uint64_t fallback) const;

  vlmRegistry& registry_;
};

}  // namespace velmora
