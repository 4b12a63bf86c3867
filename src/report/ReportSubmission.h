#pragma once

#include <optional>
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

  // `lines` are the report's lines. A report whose post fails is kept as
  // "VLMProt YYYYMMDD HHNNSS.log" in the machine's temporary folder; a report that cannot be
  // kept either is logged with the reason. Silent: no pointer and no boxes. Otherwise a box says
  // what the server made of each post: the number it stored it under, its own answer, or why
  // the post failed (with where the report was kept, offering to save it elsewhere; a file
  // stays where it is, and the box names it).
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

  // What became of the last report post: whether the server took it and, when it did not,
  // where the report was kept, or the host's error number of the keeping.
  struct Outcome {
    bool posted = false;
    std::string keptAt;
    int keepError = 0;
    bool filePosted = false;  // the file of the last post with one arrived
  };
  const Outcome& LastOutcome() const { return outcome_; }

 private:
  struct Answer {
    std::string body;
    bool failed = false;
    int32_t status = 0;     // the HTTP status; 0 when no answer came
    int32_t error = -1;     // the client's first error number, -1 for none
    std::string errorText;  // and its description
    int32_t timeLimit = 0;  // the request's time limit in seconds
  };
  Answer Post(const std::vector<std::string>& fields, bool silent) const;
  void KeepReport(const std::vector<std::string>& lines);
  // Tells the user what became of an interactive report post.
  void TellReportAnswer(const Answer& answer, const std::vector<std::string>& lines);
  void TellFileAnswer(const Answer& answer, const std::string& file,
                      const std::string& description);
  // Why a post failed, in German, for a box.
  static std::string Why(const Answer& answer);
  // The number of an answer "OK n"; nothing for any other.
  static std::optional<std::string> StoredNumber(const std::string& body);

  Services services_;
  Outcome outcome_;
};

}  // namespace velmora
