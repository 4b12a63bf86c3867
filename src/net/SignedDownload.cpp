/*
 * Downloads a program and its detached signature from the service's "/downloads/" path. The
 * program is returned only when both answers are complete, the program came with status 200 and
 * DownloadSignature verifies the name and bytes. Every other outcome carries a German message for
 * the user. Only a missing answer or an empty body sets downloadFailed.
 */
#include "net/SignedDownload.h"

#include "codec/DownloadSignature.h"

namespace velmora {

// A transfer that broke off (the connection lost, a limit reached) counts as no answer: its
// body is not the file.
SignedDownload::Answer SignedDownload::Get(vlmHTTP& http, const std::string& url) {
  Bytes body = http.HTTPGETBytes(url);
  // Status 0 stands for "no usable answer", whatever code the server sent.
  return {std::move(body), http.LastBodyComplete() ? http.LastResponseCode() : 0};
}

SignedDownload::Result SignedDownload::Fetch(vlmHTTP& http, const std::string& serviceServer,
                                             const std::string& name,
                                             const std::string& publicKeyHex,
                                             const std::function<void()>& beforeProgram) {
  // Characters that would change the path, query or fragment, or start an escape, are refused.
  if (name.empty() || name.find_first_of("/\\?#%") != std::string::npos) {
    return {std::nullopt, "Ungültiger Dateiname: " + name};
  }
  if (publicKeyHex.empty()) {
    return {std::nullopt, "Es ist kein Schlüssel zur Prüfung von Downloads eingestellt."};
  }
  const std::string url = Url(serviceServer, name);
  const auto failed = [&](const Answer& answer) {
    return Result{std::nullopt,
                  "Der Download von " + url + " ist fehlgeschlagen (Status " +
                      std::to_string(answer.status) + ").",
                  true};
  };
  const Answer signature = Get(http, url + ".sig");
  // Only a missing answer stops here; a signature with status 404 still lets the program be
  // fetched, and is reported later.
  if (signature.status == 0) return failed(signature);
  if (beforeProgram) beforeProgram();
  const Answer program = Get(http, url);
  if (program.status == 0 || program.body.empty()) return failed(program);
  // The program's status is checked before the signature's. With a 404 program and a 200
  // signature, the message names the program.
  if (program.status != 200) {
    return {std::nullopt, "Der Server hat " + name + " nicht geliefert (Status " +
                              std::to_string(program.status) +
                              "); die Antwort wird nicht verwendet."};
  }
  if (signature.status != 200) {
    return {std::nullopt,
            "Zu " + name + " liefert der Server keine Signatur; die Datei wird nicht verwendet."};
  }
  if (!DownloadSignature::Verify(publicKeyHex, name, program.body, signature.body)) {
    return {std::nullopt,
            "Die Signatur von " + name + " ist ungültig; die Datei wird nicht verwendet."};
  }
  return {program.body, ""};
}

}  // namespace velmora
