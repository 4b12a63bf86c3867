/*
 * Compares the Sortiva data path stored under kKey with the path the service server holds for the
 * customer number, and lets the user bring either side in line. SVDataChange lets the user pick a
 * new folder instead. Read and Write each open their own vlmRegistry on the machine registry.
 * Query sends svdata.asp the encoded path and customer and returns the server's answer as text.
 * Every change is checked afterwards, either by reading the value back or by comparing the
 * server's answer with the path that was sent.
 */
#include "maintenance/SVDataCheck.h"

#include <cctype>

#include "base/Guard.h"
#include "base/TextCompare.h"
#include "base/Trim.h"
#include "maintenance/vlmFileBrowseDialog.h"
#include "platform/app/AppObjects.h"
#include "platform/host/Ui.h"
#include "platform/machine/ToolSettings.h"

namespace velmora {
namespace {

constexpr const char* kKey = "Software\\Velmora\\Sortiva";
constexpr const char* kAgain = "Bitte versuchen Sie es nochmal.";

}  // namespace

std::string SVDataCheck::Read(const char* name) const {
  vlmRegistry registry(app_.MachineRegistry());
  vlmRegistry::Args args;
  args.KeyPath = kKey;
  return registry.Value(name, "", args);
}

void SVDataCheck::Write(const char* name, const std::string& value) const {
  vlmRegistry registry(app_.MachineRegistry());
  int32_t type = regType::Sz;
  vlmRegistry::Args args;
  args.KeyPath = kKey;
  // The type pointer makes Write store the value as a string.
  args.ValueType = &type;
  registry.Value(name, "", args, value);
}

std::string SVDataCheck::Query(const std::string& customer, const std::string& path, bool setThis) {
  const ToolSettings settings(*app_.gRegistry);
  // The timeout and body limit are taken from the tool settings before each request.
  http_.SetLimits(std::chrono::seconds(settings.HTTPTotalTimeOutS()), settings.HTTPMaxBodyBytes());
  std::string encodedPath = path;
  std::string encodedCustomer = customer;
  // Copies are encoded in place, so the caller's customer and path stay as they were.
  http_.EncodeURL(encodedPath);
  http_.EncodeURL(encodedCustomer);
  // The download caption counts from zero for each request.
  progress_.Reset();
  // The request is the server, then "/kr32/svdata.asp?SVData=", the path, "&CustomerID=" and the
  // customer number. With setThis, "&SetThis=1" is added, and the answer is then compared with the
  // sent path.
  return http_.HTTPGET(settings.ServiceServer() + "/kr32/svdata.asp?SVData=" + encodedPath +
                       "&CustomerID=" + encodedCustomer + (setThis ? "&SetThis=1" : ""));
}

void SVDataCheck::CheckSVData() {
  Guard guard("formMain", "CheckSVData");
  guard.Do([&] {
    Ui& ui = Ui::Get();
    const std::string customer = Read("KDNR");
    const std::string local = Read("Data-Path");
    const std::string server = Query(customer, local, false);
    const std::string paths = "Server : " + server + "\r\nLokal : " + local + "\r\n";
    // The comparison is exact, so case counts: "C:\SVDATA" and "c:\svdata" are reported as
    // different.
    if (server == local) {
      ui.MessageBox(
          "Der aktuelle Pfad für das SVData-Verzeichnis entspricht dem auf dem Server "
          "hinterlegten Standard.\r\n" +
          paths);
      return;
    }
    const std::string report =
        "Der aktuelle Pfad für das SVData-Verzeichnis entspricht NICHT dem auf dem Server "
        "hinterlegten Standard!\r\n" +
        paths;
    if (ui.MessageBox(report + "Ist der Pfad >>Server<< korrekt und soll er jetzt auch für diesen "
                               "PC gelten?",
                      "", Ui::Buttons::YesNo, Ui::Icon::Question) == Ui::Answer::Yes) {
      // An unreachable server answers nothing: that must not erase the local setting.
      if (!server.empty()) Write("Data-Path", server);
      // The value is read back to confirm the write; an empty server answer always counts as a
      // failure.
      if (!server.empty() && Read("Data-Path") == server) {
        ui.MessageBox("Die Einstellung für den SVData-Pfad auf diesem Rechner wurde geändert.");
      } else {
        ui.MessageBox(
            "Das Ändern der Einstellung für den SVData-Pfad auf diesem Rechner ist fehlgeschlagen.",
            "", Ui::Buttons::Ok, Ui::Icon::Critical);
      }
      return;
    }
    // This second offer comes only after the user declined to take over the server's path.
    if (ui.MessageBox(report + "Ist der Pfad >>Lokal<< auch für die anderen Installationen dieser "
                               "Kundennummer korrekt und soll er daher auf dem Server hinterlegt "
                               "werden?\r\nSie können dann auf anderen PCs die Übereinstimmung des "
                               "Pfades überprüfen.",
                      "", Ui::Buttons::YesNo, Ui::Icon::Question) != Ui::Answer::Yes) {
      return;
    }
    // The change counts as done only when the server answers with exactly the local path.
    if (Query(customer, local, true) == local) {
      ui.MessageBox("Die Server-Vorgabe für den SVData-Pfad wurde geändert.");
    } else {
      ui.MessageBox("Das Ändern der Server-Vorgabe für den SVData-Pfad ist fehlgeschlagen.", "",
                    Ui::Buttons::Ok, Ui::Icon::Critical);
    }
  });
}

void SVDataCheck::SVDataChange() {
  Guard guard("formMain", "SVDataChange");
  guard.Do([&] {
    Ui& ui = Ui::Get();
    if (ui.MessageBox("Sind Sie sicher, dass Sie das SVdata-Verzeichnis ändern wollen?", "",
                      Ui::Buttons::OkCancel, Ui::Icon::Question) != Ui::Answer::Ok) {
      return;
    }
    vlmFileBrowseDialog picker(app_.Paths());
    std::string path(
        Trim(picker.ShowBrowseForFolder(0, Read("Data-Path"),
                                        "Bitte geben Sie den neuen Pfad für SVData an", 65, 0, 0),
             " "));
    std::string message;
    if (path.empty()) {
      message = std::string("Sie haben keinen Pfad für SVdata angegeben. ") + kAgain;
    } else {
      // One trailing backslash is dropped, and "\SVDATA" is appended unless the folder is already
      // named svdata in any case. For example, "D:\Data\" becomes "D:\Data\SVDATA", while
      // "D:\svdata" is kept.
      if (path.back() == '\\') path.pop_back();
      if (!FoldCase(path).ends_with("\\svdata")) path += "\\SVDATA";
      // The directory must exist before its path is stored.
      if (!app_.gFileUtility->DirectoryMake(path)) {
        message = "Das Verzeichnis \"" + path + "\" konnte nicht angelegt werden." + kAgain;
      } else {
        // The stored value is read back; if it does not equal the path, saving counts as failed.
        Write("Data-Path", path);
        message = Read("Data-Path") == path
                      ? "Der Pfad für SVdata wurde geändert."
                      : std::string("Der neue Pfad konnte nicht gespeichert werden.") + kAgain;
      }
    }
    // Every failure message ends with kAgain and the success message does not, so its presence
    // chooses the critical icon.
    const bool failed = message.find(kAgain) != std::string::npos;
    ui.MessageBox(message, "", Ui::Buttons::Ok,
                  failed ? Ui::Icon::Critical : Ui::Icon::Information);
  });
}

}  // namespace velmora
