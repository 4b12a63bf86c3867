/*
 * Sends a finished report to the service server and tells the user the outcome. SubmitReport
 * builds the form fields once and posts the report when asked. When that post fails, it keeps the
 * report in the Windows temp folder. It can then post an attached file with the same fields, with
 * the report text swapped for the encoded file. Post marks failure from the HTTP error event, the
 * status code or an empty body; Why turns that into German text for the boxes. outcome_ records
 * what was posted and where a kept copy lies, and is reset only when the report itself is posted.
 */
#include "report/ReportSubmission.h"

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "base/VbError.h"
#include "codec/ReportSignature.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCompZlib.h"
#include "platform/app/AppObjects.h"
#include "platform/files/GermanErrorText.h"
#include "platform/host/Ui.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"
#include "report/ReportSaving.h"
#include "report/ReportText.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "frmReport";
// "Path/File access error"
constexpr int32_t kPathFileAccessError = 75;

}  // namespace

std::vector<std::string> ReportSubmission::ReportFields(const std::string& reportText) const {
  AppObjects& app = services_.app;
  const vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), app.Paths());
  const auto number = [&app](const char* key) {
    vlmRegistry::Args args;
    args.KeyPath = key;
    return app.gRegistry->Value("KDNR", "", args);
  };
  const std::string key = ToolSettings(*app.gRegistry).ReportSignatureKey();
  // The signature is computed over the joined report text with the key from ToolSettings.
  const std::string signature = ReportSignature::Of(reportText, key);
  // testresult must stay first, because SubmitReport drops the first field when it posts a file.
  return {"testresult=" + reportText, "computername=" + info.ComputerName(),
          "kdnrkr=" + number("Software\\QDXpro"),
          "kdnrsv=" + number("Software\\Velmora\\Sortiva\\"), "signatur=" + signature};
}

ReportSubmission::EncodedFile ReportSubmission::EncodeFile(const std::string& pathName) const {
  vlmCompZlib zlib;
  return EncodeFile(pathName, zlib);
}

ReportSubmission::EncodedFile ReportSubmission::EncodeFile(const std::string& pathName,
                                                           IVLMCompress& compressor) const {
  const vlmFileUtility& files = *services_.app.gFileUtility;
  EncodedFile file;
  file.name = vlmFileUtility::FileName(pathName);
  int32_t length = -1;
  int32_t start = 1;
  std::string text = files.FileString(pathName, length, start);
  const std::string compressed = compressor.Compress(text, -1, true);
  // An empty compression result means the plain text is encoded, so {ZLIB} marks only compressed
  // content.
  if (!compressed.empty()) {
    file.name = "{ZLIB}" + file.name;
    text = compressed;
  }
  file.content = vlmCodeBase64().EnCode(text, true);
  file.name = "{B64}" + file.name;
  const std::string base = vlmFileUtility::FileName(pathName);
  // Only the last three characters of the base name are compared, after case folding, so "A.BMP"
  // matches. Names shorter than three characters are compared whole.
  const std::string ending = FoldCase(base.size() >= 3 ? base.substr(base.size() - 3) : base);
  if (ending == "bmp") file.name = "{MIME-image-bmp}" + file.name;
  // Example: a compressed "data.txt" is named "{MIME-text-plain}{B64}{ZLIB}data.txt", because the
  // prefixes are added innermost first.
  if (ending == "txt") file.name = "{MIME-text-plain}" + file.name;
  return file;
}

// A silent post ends a run, and is bounded like the run's other requests.
ReportSubmission::Answer ReportSubmission::Post(const std::vector<std::string>& fields,
                                                bool silent) const {
  AppObjects& app = services_.app;
  const ToolSettings settings(*app.gRegistry);
  vlmHTTP http("", services_.proxy);
  // A post that is not silent is bounded by HTTPTotalTimeOutS instead of the run's limit.
  http.SetLimits(
      silent ? settings.RunRequestLimit() : std::chrono::seconds(settings.HTTPTotalTimeOutS()),
      settings.HTTPMaxBodyBytes());
  Answer answer;
  // The limit in seconds is kept so that Why can name it.
  answer.timeLimit = static_cast<int32_t>(http.TotalTimeLimit().count());
  http.Events.Error = [&answer](int32_t& number, std::string& description) {
    answer.failed = true;
    // Once error holds a number of 0 or more, later errors only mark the answer as failed, so the
    // first such error's number and text are kept.
    if (answer.error >= 0) return;
    answer.error = number;
    answer.errorText = description;
  };
  answer.body = http.HTTPPOST(settings.ServiceServer() + "/kr32/testresults.asp", fields, "",
                              "Content-Type: application/x-www-form-urlencoded\r\n", "");
  answer.status = http.LastResponseCode();
  // Any status other than 200, or an empty body, counts as failure even without an error event.
  answer.failed = answer.failed || answer.status != 200 || answer.body.empty();
  return answer;
}

std::string ReportSubmission::Why(const Answer& answer) {
  // Status 0 with error 0 or 1 is a connection failure. Any other non-200 status is reported with
  // the body appended when there is one.
  if (answer.status == 0 && answer.error >= 0 && answer.error <= 1) {
    return "keine Verbindung zum Server (" + answer.errorText + ")";
  }
  if (answer.status != 0 && answer.status != 200) {
    return "der Server antwortete mit dem Status " + std::to_string(answer.status) +
           (answer.body.empty() ? "" : ": " + answer.body);
  }
  // The remaining cases are recognised by a code in parentheses in the error text. For example,
  // "(110)" with timeLimit 1 gives "...innerhalb von 1 Sekunde".
  const auto limit = [&answer](const char* code) {
    return answer.errorText.find(std::string("(") + code + ")") != std::string::npos;
  };
  if (limit("110")) {
    return "der Server antwortete nicht innerhalb von " + std::to_string(answer.timeLimit) +
           (answer.timeLimit == 1 ? " Sekunde" : " Sekunden");
  }
  if (limit("12002")) return "der Server sendete 30 Sekunden lang nichts";
  if (limit("27")) return "die Antwort des Servers war zu groß";
  if (answer.error >= 0) return "die Übertragung brach ab (" + answer.errorText + ")";
  return "der Server gab keine Antwort";
}

std::optional<std::string> ReportSubmission::StoredNumber(const std::string& body) {
  // Examples: "OK 4711" gives "4711", while "OK ", "OK 12a" or "ok 1" give nothing, and the raw
  // body is shown instead.
  if (!body.starts_with("OK ") || body.size() == 3) return {};
  const std::string number = body.substr(3);
  for (const char c : number) {
    if (c < '0' || c > '9') return {};
  }
  return number;
}

void ReportSubmission::TellReportAnswer(const Answer& answer,
                                        const std::vector<std::string>& lines) {
  if (!answer.failed) {
    const auto number = StoredNumber(answer.body);
    Ui::Get().MessageBox(number
                             ? "Ihr Protokoll wurde unter der Nummer " + *number + " gespeichert."
                             : "Antwort des WebServers für das Protokoll:\r\n" + answer.body);
    return;
  }
  AppObjects& app = services_.app;
  std::string text =
      "Das Protokoll konnte nicht an den Velmora-Server gesendet werden: " + Why(answer) + ".\r\n";
  // When KeepReport did not get as far as setting keptAt, neither sentence is added.
  if (outcome_.keepError == 0 && !outcome_.keptAt.empty()) {
    text += "Es liegt in " + outcome_.keptAt + ".\r\n";
  } else if (outcome_.keepError != 0) {
    text += "Es konnte auch nicht in " + outcome_.keptAt +
            " abgelegt werden: " + GermanErrorText::ForHost(outcome_.keepError) + ".\r\n";
  }
  text += "Möchten Sie es speichern?";
  // Only the Save button opens the save dialog; closing the box drops the report.
  if (Ui::Get().MessageBox(text, "", Ui::Buttons::SaveClose, Ui::Icon::Exclamation) ==
      Ui::Answer::Save) {
    ReportSaving(app.Paths(), app.gFileUtility->DefaultPath())
        .AskAndSave(ReportText::Joined(lines));
  }
}

void ReportSubmission::TellFileAnswer(const Answer& answer, const std::string& file,
                                      const std::string& description) {
  if (!answer.failed) {
    const auto number = StoredNumber(answer.body);
    Ui::Get().MessageBox(number ? "Die Datei >>" + description + "<< wurde unter der Nummer " +
                                      *number + " gespeichert."
                                : "Antwort des WebServers für die Datei >>" + description +
                                      "<<:\r\n" + answer.body);
    return;
  }
  Ui::Get().MessageBox("Die Datei >>" + description +
                           "<< konnte nicht an den Velmora-Server gesendet werden: " + Why(answer) +
                           ".\r\nSie liegt weiter in " + file + ".",
                       "", Ui::Buttons::Ok, Ui::Icon::Exclamation);
}

void ReportSubmission::SubmitReport(const std::vector<std::string>& lines, bool iSilent,
                                    const std::string& iIncludeFile, bool iIncludeProtocol,
                                    const std::string& iAddFileDescription) {
  Guard guard(kComponent, "SubmitReport");
  // The busy cursor is shown only when a user is watching.
  const Ui::BusyCursor pointer(!iSilent);
  std::vector<std::string> fields;
  guard.Do([&] { fields = ReportFields(ReportText::Joined(lines)); });
  if (iIncludeProtocol) {
    outcome_ = {};
    Answer answer;
    // The answer starts as failed, so a throw inside Post still leads to KeepReport.
    answer.failed = true;
    guard.Do([&] { answer = Post(fields, iSilent); });
    outcome_.posted = !answer.failed;
    if (!outcome_.posted) guard.Do([&] { KeepReport(lines); });
    if (!iSilent) guard.Do([&] { TellReportAnswer(answer, lines); });
  }
  if (iIncludeFile.empty()) return;
  guard.Do([&] {
    // The report text is removed from the fields and replaced by the file's content and name; the
    // other fields, including the report's signature, stay.
    fields.erase(fields.begin());
    const EncodedFile file = EncodeFile(iIncludeFile);
    fields.push_back("testresult=" + file.content);
    fields.push_back("filename=" + file.name);
    // This is set before the post, so a throw inside it leaves filePosted false.
    outcome_.filePosted = false;
    const Answer answer = Post(fields, iSilent);
    outcome_.filePosted = !answer.failed;
    if (!iSilent) TellFileAnswer(answer, iIncludeFile, iAddFileDescription);
  });
}

// Nothing is lost when nobody can be told that the post failed.
void ReportSubmission::KeepReport(const std::vector<std::string>& lines) {
  AppObjects& app = services_.app;
  vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), app.Paths());
  std::string folder = info.WindowsTempPath(false);
  // A trailing backslash is removed, so exactly one separator is added below.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  int32_t length = -1;
  int32_t start = 1;
  // keptAt is set before the write, so the messages can name the path even when the write fails.
  outcome_.keptAt = folder + "\\" + ReportText::ProposedFileName();
  outcome_.keepError = app.gFileUtility->FileString(outcome_.keptAt, length, start, false,
                                                    ReportText::Joined(lines));
  if (outcome_.keepError != 0) {
    // The throw lets the guard in SubmitReport record the failure.
    throw VbError(kPathFileAccessError,
                  "The report could not be kept in " + outcome_.keptAt + ": " +
                      HostFileSystem::ErrorText(outcome_.keepError),
                  kComponent);
  }
}

}  // namespace velmora
