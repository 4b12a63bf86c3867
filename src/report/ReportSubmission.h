#pragma once

#include <string>
#include <vector>

#include "codec/IVLMCompress.h"
#include "net/vlmHTTP.h"
#include "platform/app/AppObjects.h"
#include "platform/host/SystemFacts.h"

namespace velmora {

// Posts a report, a file or both to the maker's web server as form posts: the report as signed
// text, a file compressed and Base64-encoded behind tags that tell the server how to decode it.
class ReportSubmission {
 public:
  struct Services {
    const SystemFacts& facts;
    AppObjects& app;  // the program's shared objects and the machine they work on
    vlmHTTP::ProxySource proxy;
  };

  explicit ReportSubmission(Services services) : services_(std::move(services)) {}

  // `lines` are the report's lines. Silent: no pointer, no answer boxes, and a report whose post
  // fails is kept as "VLMProt YYYYMMDD HHNNSS.log" in the machine's temporary folder; a report
  // that cannot be kept either is logged with the reason.
  void SubmitReport(const std::vector<std::string>& lines, bool iSilent,
                    const std::string& iIncludeFile, bool iIncludeProtocol,
                    const std::string& iAddFileDescription);

  // The form fields of a report post (without a file), in their order.
  std::vector<std::string> ReportFields(const std::string& reportText) const;
  // The text and the tagged name a file post carries.
  struct EncodedFile {
    std::string content;
    std::string name;
  };
  // `compressor` packs the file (zlib unless a test gives another).
  EncodedFile EncodeFile(const std::string& pathName, IVLMCompress& compressor) const;
  EncodedFile EncodeFile(const std::string& pathName) const;

  // What became of the last report post: whether the server took it and, for a silent one that
  // it did not take, where the report was kept, or the host's error number of the keeping.
  struct Outcome {
    bool posted = false;
    std::string keptAt;
    int keepError = 0;
  };
  const Outcome& LastOutcome() const { return outcome_; }

 private:
  struct Answer {
    std::string body;
    bool failed = false;
  };
  Answer Post(const std::vector<std::string>& fields, bool silent) const;
  void KeepReport(const std::vector<std::string>& lines);

  Services services_;
  Outcome outcome_;
};

}  // namespace velmora
