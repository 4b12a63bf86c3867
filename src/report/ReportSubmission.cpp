#include "report/ReportSubmission.h"

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "base/VbError.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCompZlib.h"
#include "codec/vlmHashMD5API.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Ui.h"
#include "platform/machine/ToolSettings.h"
#include "platform/machine/vlmSysInfo.h"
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
  vlmHashMD5API hash;
  const std::string signature = app.gCode->EnCode(hash.Hash(reportText + key), true);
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
  if (!compressed.empty()) {
    file.name = "{ZLIB}" + file.name;
    text = compressed;
  }
  file.content = vlmCodeBase64().EnCode(text, true);
  file.name = "{B64}" + file.name;
  const std::string base = vlmFileUtility::FileName(pathName);
  const std::string ending = FoldCase(base.size() >= 3 ? base.substr(base.size() - 3) : base);
  if (ending == "bmp") file.name = "{MIME-image-bmp}" + file.name;
  if (ending == "txt") file.name = "{MIME-text-plain}" + file.name;
  return file;
}

// A silent post ends a run, and is bounded like the run's other requests.
ReportSubmission::Answer ReportSubmission::Post(const std::vector<std::string>& fields,
                                                bool silent) const {
  AppObjects& app = services_.app;
  const ToolSettings settings(*app.gRegistry);
  vlmHTTP http("", services_.proxy);
  http.SetLimits(
      silent ? settings.RunRequestLimit() : std::chrono::seconds(settings.HTTPTotalTimeOutS()),
      settings.HTTPMaxBodyBytes());
  Answer answer;
  http.Events.Error = [&answer](int32_t&, std::string&) { answer.failed = true; };
  answer.body = http.HTTPPOST(settings.ServiceServer() + "/kr32/testresults.asp", fields, "",
                              "Content-Type: application/x-www-form-urlencoded\r\n", "");
  answer.failed = answer.failed || http.LastResponseCode() != 200 || answer.body.empty();
  return answer;
}

void ReportSubmission::SubmitReport(const std::vector<std::string>& lines, bool iSilent,
                                    const std::string& iIncludeFile, bool iIncludeProtocol,
                                    const std::string& iAddFileDescription) {
  Guard guard(kComponent, "SubmitReport");
  const Ui::BusyCursor pointer(!iSilent);
  std::vector<std::string> fields;
  guard.Do([&] { fields = ReportFields(ReportText::Joined(lines)); });
  if (iIncludeProtocol) {
    outcome_ = {};
    guard.Do([&] {
      const Answer answer = Post(fields, iSilent);
      outcome_.posted = !answer.failed;
      if (!iSilent) {
        Ui::Get().MessageBox("Antwort des WebServers für das Protokoll:\r\n" + answer.body);
      }
    });
    if (iSilent && !outcome_.posted) guard.Do([&] { KeepReport(lines); });
  }
  if (iIncludeFile.empty()) return;
  guard.Do([&] {
    fields.erase(fields.begin());
    const EncodedFile file = EncodeFile(iIncludeFile);
    fields.push_back("testresult=" + file.content);
    fields.push_back("filename=" + file.name);
    const Answer answer = Post(fields, iSilent);
    if (!iSilent) {
      Ui::Get().MessageBox("Antwort des WebServers für die Datei >>" + iAddFileDescription +
                           "<<:\r\n" + answer.body);
    }
  });
}

// Nothing is lost when nobody can be told that the post failed.
void ReportSubmission::KeepReport(const std::vector<std::string>& lines) {
  AppObjects& app = services_.app;
  vlmSysInfo info(services_.facts, services_.app.MachineRegistry(), app.Paths());
  std::string folder = info.WindowsTempPath(false);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  int32_t length = -1;
  int32_t start = 1;
  outcome_.keptAt = folder + "\\" + ReportText::ProposedFileName();
  outcome_.keepError = app.gFileUtility->FileString(outcome_.keptAt, length, start, false,
                                                    ReportText::Joined(lines));
  if (outcome_.keepError != 0) {
    throw VbError(kPathFileAccessError,
                  "The report could not be kept in " + outcome_.keptAt + ": " +
                      HostFileSystem::ErrorText(outcome_.keepError),
                  kComponent);
  }
}

}  // namespace velmora
