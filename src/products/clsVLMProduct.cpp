/*
 * Implements the shared base of the product probes. The constructor sets the probe's own
 * interpreter to the product key as its base path and to HKEY_LOCAL_MACHINE as its main key, so
 * the bare "reg" commands of ValueLine and SilentRead read there. Lines go to the report given by
 * SetReport and are dropped while none is set. Objects of the general component are made through
 * Create, which passes this probe to the component as its creator and yields null when creation
 * throws. PathAccessSpeed walks a folder tree with vlmFileEnumerator, whose PathFound callback
 * measures large files until fileLimit_ of them are done.
 */
#include "products/clsVLMProduct.h"

#include "base/Guard.h"
#include "base/VbError.h"
#include "base/modSPrintF.h"
#include "platform/app/AppObjects.h"
#include "platform/files/vlmFileEnumerator.h"
#include "platform/machine/vlmSysInfo.h"
#include "platform/maker/GenIdentity.h"
#include "platform/maker/modVLMSecurity.h"
#include "products/FileReadSpeed.h"

namespace velmora {
namespace {

constexpr const char* kComponent = "clsVLMProduct";
// Files of this size or smaller (100 × 1024 bytes) are opened but neither counted nor measured.
constexpr int64_t kSmallFile = 102400;
// Limit used when the caller passes 0 or a negative number.
constexpr int32_t kDefaultFileLimit = 10;
constexpr uint32_t kGenericAll = 0x10000000;

template <typename Object>
std::shared_ptr<Object> Narrow(std::unique_ptr<GenObject> object) {
  return std::dynamic_pointer_cast<Object>(std::shared_ptr<GenObject>(std::move(object)));
}

}  // namespace

clsVLMProduct::clsVLMProduct(const ProbeServices& services, std::string productKey,
                             const GenComponent& component)
    : services_(services.WithHostClock()),
      productKey_(std::move(productKey)),
      component_(component),
      information_(std::make_unique<clsInformation>(services.information)) {
  // With this base path, a "reg name" command without a key reads the value under the product key
  // below HKEY_LOCAL_MACHINE.
  information_->Reg().SetRegBasePath(productKey_);
  information_->Reg().SetRegBaseMain(hkey::LocalMachine);
}

clsVLMProduct::~clsVLMProduct() = default;

void clsVLMProduct::SetReport(IReport* report) {
  report_ = report;
  // The interpreter gets the same sink, so the lines it writes itself reach the same report.
  information_->SetReport(report);
}

void clsVLMProduct::Identify(std::string& pIdentStr) {
  pIdentStr = modVLMSecurity::privIdentify(pIdentStr);
}

// ---- lines ----

void clsVLMProduct::Header(const std::string& text) {
  // Like Comment and Status, this writes nothing until SetReport has given a sink.
  if (report_) report_->Header(text);
}

void clsVLMProduct::Comment(const std::string& text, const std::string& value) {
  if (report_) report_->Comment(text, value);
}

void clsVLMProduct::Status(const std::string& text, const std::string& value, bool status) {
  if (report_) report_->Status(text, value, status);
}

std::string clsVLMProduct::ValueLine(const std::string& command, const std::string& caption) {
  // The caption is copied because Information takes it by non-const reference.
  std::string text = caption;
  return information_->Information(command, text, true, true);
}

std::string clsVLMProduct::SilentRead(const std::string& command) {
  std::string caption;
  return information_->Information(command, caption, false, false);
}

void clsVLMProduct::FileLines(const std::string& folder, const std::vector<std::string>& names) {
  const vlmFileUtility& files = *App().gFileUtility;
  for (const std::string& name : names) {
    // Each name, padding included, is joined to the folder, and the joined path replaces [*] in
    // the filever command.
    ValueLine(modSPrintF::mmSPrintF("filever \"[*]\" nopath", files.FilePathName(folder, name)));
  }
}

void clsVLMProduct::ComputerIDLine() {
  const std::string id = ComputerID();
  Status("Computer-ID", id, id.size() == 9);
}

// ---- the general component ----

std::string clsVLMProduct::ComputerID() {
  // Failures are returned as text instead of being thrown: "gen-object not creatable (n)" with the
  // VbError number, or with InternalError for any other std::exception. Because that text is
  // longer than 9 characters, ComputerIDLine marks it as not in order.
  try {
    const std::unique_ptr<GenObject> object =
        component_.CreateGenObject(GenObject::kIdentity, *this);
    return static_cast<const GenIdentity&>(*object).GetComputerID(true);
  } catch (const VbError& error) {
    return modSPrintF::mmSPrintF("gen-object not creatable ([*])", error.Number());
  } catch (const std::exception&) {
    return modSPrintF::mmSPrintF("gen-object not creatable ([*])", vbErr::InternalError);
  }
}

std::unique_ptr<GenObject> clsVLMProduct::Create(int32_t kind, const char* routine) {
  // routine names the step for the guard. If CreateGenObject throws, the guard catches it and the
  // object stays null.
  Guard guard(kComponent, routine, this);
  std::unique_ptr<GenObject> object;
  guard.Do([&] { object = component_.CreateGenObject(kind, *this); });
  return object;
}

std::unique_ptr<GenObject> clsVLMProduct::GetGenObj() {
  return Create(GenObject::kGeneral, "GetGenObj");
}

std::shared_ptr<GenStructure> clsVLMProduct::GetStrucObj() {
  return Narrow<GenStructure>(Create(GenObject::kStructure, "GetStrucObj"));
}

std::shared_ptr<GenCrypt> clsVLMProduct::GetCryptObj() {
  return Narrow<GenCrypt>(Create(GenObject::kCrypt, "GetCryptObj"));
}

std::shared_ptr<GenObject> clsVLMProduct::GetRegistryObj() {
  return Create(GenObject::kRegistry, "GetRegistryObj");
}

std::string clsVLMProduct::DeleteProxyParams() {
  Guard guard(kComponent, "DeleteProxyParams", this);
  vlmRegistry registry(App().MachineRegistry());
  vlmRegistry::Args args;
  args.KeyPath = productKey_;
  args.MainKey = hkey::LocalMachine;
  // The error is cleared first, so the code read right after Value belongs to that read alone.
  registry.LastErrorClear();
  std::string proxy = registry.Value("HTTPStdProxy", "", args);
  // A value that is there but cannot be read is never overwritten; a missing one is written.
  const int32_t readError = registry.LastErrorCode();
  const std::shared_ptr<GenStructure> structure = GetStrucObj();
  std::string failure;
  const bool done = guard.Do([&] {
    // Any read error other than FileNotFound stops the step before anything is written. With
    // FileNotFound, proxy holds whatever Value returned for the absent value, and that is written.
    if (readError != 0 && readError != winerror::FileNotFound) {
      failure = registry.LastErrorString();
      throw VbError(readError, failure, "VelmoraST");
    }
    if (!structure) {
      failure = "Object variable or With block variable not set";
      throw VbError(91, failure, "VelmoraST");
    }
    // Password and User are emptied in proxy, which is then written back under the same value
    // name.
    structure->WriteField(proxy, "Password", "", 0, 0, true, true);
    structure->WriteField(proxy, "User", "", 0, 0, true, true);
    // WriteText's returned text becomes the result, so an empty text from it means success.
    failure = registry.WriteText("HTTPStdProxy", args, proxy);
  });
  // A throw caught without any text still gives a non-empty result, so "" only ever means success.
  if (!done && failure.empty()) failure = "the proxy settings could not be changed";
  return failure;
}

// ---- rights ----

std::string clsVLMProduct::SetWorkingRightsRegistry() {
  Guard guard(kComponent, "SetWorkingRightsRegistry", this);
  std::string result;
  guard.Do([&] {
    // On systems for which IsWinNT is false, the result stays empty.
    if (!modMain::IsWinNT(App().MachineRegistry())) return;
    vlmRegistry registry(App().MachineRegistry());
    vlmRegistry::Args args;
    args.KeyPath = productKey_;
    args.MainKey = hkey::LocalMachine;
    int32_t type = regType::Sz;
    args.ValueType = &type;
    registry.Value("test", "", args, "1");
    // Without an admin service the text reports the settings as not altered.
    const bool granted =
        services_.admin &&
        services_.admin->SetRegAccess("jeder", hkey::LocalMachine, productKey_, kGenericAll);
    result = "The security settings for HKEY_LOCAL_MACHINE\\" + productKey_ + " " +
             (granted ? "have been altered." : "have NOT been altered.") + "\r\n";
  });
  return result;
}

std::string clsVLMProduct::WorkingRightsText(const std::string& folder, bool iShareData) {
  std::string text;
  // Example: for folder "D:\Data" with iShareData true, the result is "The path D:\Data The access
  // rights for D:\Data ".
  if (iShareData) text = "The path " + folder + " ";
  return text + "The access rights for " + folder + " ";
}

// ---- folder speed ----

int32_t clsVLMProduct::PathAccessSpeed(const std::string& header, const std::string& iPath,
                                       int32_t iFileEnumLimit) {
  Guard guard(kComponent, "PathAccessSpeed", this);
  Header(header);
  // measured_ is reset so that each block numbers its files from 1.
  fileLimit_ = iFileEnumLimit <= 0 ? kDefaultFileLimit : iFileEnumLimit;
  measured_ = 0;
  guard.Do([&] {
    vlmFileEnumerator enumerator(App().Paths());
    // The enumerator is local to this call, so the captured this outlives every callback.
    enumerator.Events.PathFound = [this](const std::string& path, int32_t id, bool& cancel) {
      PathFound(path, id, cancel);
    };
    // PathFound ignores any ID other than 1, so only matches of this search are measured.
    enumerator.StartSearchEx(iPath, "*.*", 1, {.includeSubFolders = true});
  });
  return 0;
}

std::unique_ptr<HostReadFile> clsVLMProduct::OpenForReading(const std::string& path) {
  Guard guard(kComponent, "OpenForReading", this);
  std::unique_ptr<HostReadFile> file;
  guard.Do([&] {
    const std::optional<std::string> host = App().Paths().ToHost(path);
    int error = 0;
    if (host) file = App().Paths().Files().OpenToRead(*host, error);
    // A path with no host form and a failed open both raise error 53. The guard catches it, and
    // the caller gets null.
    if (!file) throw VbError(53, "File not found: " + path, "VelmoraST");
  });
  return file;
}

// Example with a limit of 3: a 50,000-byte file is skipped; a 200,000-byte file makes measured_ 1
// and writes ">>-1. : path" (Status false), then is read in 2 passes. The third file over 102,400
// bytes sets Cancel after its measurement.
void clsVLMProduct::PathFound(const std::string& Path, int32_t ID, bool& Cancel) {
  if (ID != 1) return;
  const std::unique_ptr<HostReadFile> file = OpenForReading(Path);
  if (!file || file->Length() <= kSmallFile) return;
  ++measured_;
  Status(std::to_string(measured_) + ".", Path, false);
  FileReadSpeed(report_, services_).Measure(*file, 2);
  if (measured_ >= fileLimit_) Cancel = true;
}

}  // namespace velmora
