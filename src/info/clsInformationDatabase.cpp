// The article-management database login and the helpers of its tests: the rights probe
// and the master information.
#include "info/clsInformation.h"

#include "base/Guard.h"
#include "codec/CodePage.h"
#include "platform/machine/ToolSettings.h"

namespace velmora {
namespace {

// The built-in login of the article-management databases, assembled when it is needed.
std::string builtUser;
std::string builtPassword;

// The rights test reads back no more than the few bytes it wrote.
constexpr uint64_t kTestFileLimit = 64 * 1024;

}  // namespace

// The login of the article-management databases: the settings' values when they hold any,
// else assembled here from pieces, so that it is written nowhere whole.
void clsInformation::MakeCredentials() {
  Guard guard(kComponent, "Class_Initialize", this);
  guard.Do([&] {
    const std::string userName = std::string("Velmo") + '\x07' + "raDBus";
    builtUser = Combine(userName, "KaroKey8");
    builtPassword = Combine("pw#Kar", "Sortiva2026");
    vlmRegistry settings(services_.app.MachineRegistry());
    vlmRegistry::Args args;
    args.KeyPath = ToolSettings::kKey;
    args.MainKey = hkey::LocalMachine;
    args.WriteBack = 0;
    const std::string user = settings.Value("KaromatDBUser", "", args);
    const std::string password = settings.Value("KaromatDBPassword", "", args);
    if (!user.empty()) builtUser = user;
    if (!password.empty()) builtPassword = password;
  });
}

const std::string& clsInformation::DatabaseUser() {
  return builtUser;
}

const std::string& clsInformation::DatabasePassword() {
  return builtPassword;
}

// The test file is written in place (a file of that name may be there already), read back and
// removed, all through the machine's file service.
bool clsInformation::TestPathRights(const std::string& iFile, std::string& oError) {
  const vlmFileUtility& files = *services_.app.gFileUtility;
  const std::string text = iFile + "\r\n";
  int32_t length = static_cast<int32_t>(CodePage::Utf8ToAnsi(text).size());
  int32_t start = 1;
  if (files.FileString(iFile, length, start, true, text) != 0) {
    oError = "Error while opening " + iFile + " for access WRITE";
    return false;
  }
  Bytes content;
  bool result = false;
  const std::optional<std::string> host = services_.app.Paths().ToHost(iFile);
  if (!host || services_.app.Paths().Files().Read(*host, content, kTestFileLimit) != 0) {
    oError = "Error while opening " + iFile + " for access READ";
  } else if (content.empty()) {
    oError = "Error while reading " + iFile;
  } else {
    result = true;
  }
  if (files.FileDelete(iFile) != 0) oError = "Error while deleting " + iFile;
  return result;
}

void clsInformation::ReportMasterInfo(const std::string& iInfoFile, const GenStructure* iStruc) {
  Guard guard(kComponent, "ReportMasterInfo", this);
  const AppObjects& app = services_.app;
  if (!app.gFileUtility->FileExist(iInfoFile)) {
    Out().Status("Master information file does not exist : " + iInfoFile, "", false);
    return;
  }
  // The file is written in the system's code page, and its field lengths count those bytes:
  // the fields are read from the bytes, and each value converted alone.
  int32_t length = -1;
  int32_t start = 1;
  const Bytes content = app.gFileUtility->FileByteArray(iInfoFile, length, start);
  if (content.empty()) {
    Out().Status("Master information file is empty or not readable : " + iInfoFile, "", false);
    return;
  }
  const auto field = [&](const char* name) {
    return iStruc ? CodePage::AnsiToUtf8(iStruc->ReadField(content, name)) : std::string();
  };
  guard.Do([&] { Out().Comment("BUILD: " + field("BUILD")); });
  guard.Do([&] {
    const std::string mti = field("MTI");
    const double serial = std::strtod(mti.c_str(), nullptr);
    const bool current = serial <= 0 || serial >= services_.now().ToSerial() - 2;
    Out().Status("MTI  : " + mti, "", current);
  });
  for (const char* name : {"MCI", "MCN", "MCD"}) {
    guard.Do([&] { Out().Comment(std::string(name) + "  : " + field(name)); });
  }
}

}  // namespace velmora
