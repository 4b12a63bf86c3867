#include "net/SignedDownload.h"

#include "codec/Ed25519.h"

namespace velmora {

std::optional<Bytes> SignedDownload::Get(vlmHTTP& http, const std::string& url) {
  Bytes body = http.HTTPGETBytes(url);
  if (http.LastResponseCode() != 200) return std::nullopt;
  return body;
}

SignedDownload::Result SignedDownload::Fetch(vlmHTTP& http, const std::string& serviceServer,
                                             const std::string& name,
                                             const std::string& publicKeyHex) {
  if (name.empty() || name.find_first_of("/\\?#%") != std::string::npos) {
    return {std::nullopt, "Ungültiger Dateiname: " + name};
  }
  if (publicKeyHex.empty()) {
    return {std::nullopt, "Es ist kein Schlüssel zur Prüfung von Downloads eingestellt."};
  }
  const std::string url = serviceServer + "/downloads/" + name;
  const std::optional<Bytes> program = Get(http, url);
  if (!program) {
    return {std::nullopt, "Der Download von " + url + " ist fehlgeschlagen (Status " +
                              std::to_string(http.LastResponseCode()) + ")."};
  }
  const std::optional<Bytes> signature = Get(http, url + ".sig");
  if (!signature || !Ed25519::Verify(publicKeyHex, *program, *signature)) {
    return {std::nullopt,
            "Die Signatur von " + name + " ist ungültig; die Datei wird nicht verwendet."};
  }
  return {program, ""};
}

}  // namespace velmora
