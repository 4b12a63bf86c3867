/*
 * Lists the print queues of a CUPS scheduler as PrinterRecords. Ask connects, sends one
 * CUPS-Get-Printers request for eight attributes, splits the answer into Queue values with
 * QueuesOf and Take, and reads whether the server shares printers. EnumPrinters then maps those
 * queues to the fields of the requested level with RecordsOf. A failed connection or request, or
 * an unexpected status, gives no result at all, while a scheduler without printers gives an empty
 * list.
 */
#include "platform/linux/CupsPrintSpooler.h"

#include <cups/adminutil.h>
#include <cups/cups.h>

#include <memory>

namespace velmora {
namespace {

// Connect timeout in milliseconds, as httpConnect2 takes it; kRequestSeconds bounds the later
// request in seconds.
constexpr int kConnectMs = 5000;
constexpr double kRequestSeconds = 10.0;

// Deleters let the connection and the response be released on every return path of Ask.
struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

// The host part of a URI ("ipp://server:631/printers/x" gives "server").
std::string HostOf(const std::string& uri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  // A URI that httpSeparateURI rejects gives an empty host, the same as a local queue.
  if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                      host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
    return "";
  }
  return host;
}

// Copies an attribute into the Queue field of the same name, reading only its first value; any
// other name leaves the queue unchanged.
void Take(ipp_attribute_t* attribute, CupsPrintSpooler::Queue& queue) {
  const std::string name = ippGetName(attribute);
  const auto text = [attribute] {
    // A null string, as for a value of another type, becomes empty text.
    const char* value = ippGetString(attribute, 0, nullptr);
    return std::string(value ? value : "");
  };
  if (name == "printer-name") queue.name = text();
  if (name == "printer-info") queue.info = text();
  if (name == "printer-location") queue.location = text();
  if (name == "device-uri") queue.deviceUri = text();
  if (name == "printer-make-and-model") queue.makeAndModel = text();
  if (name == "printer-uri-supported") queue.uriSupported = text();
  if (name == "printer-type") queue.type = static_cast<uint32_t>(ippGetInteger(attribute, 0));
  if (name == "printer-is-shared") queue.shared = ippGetBoolean(attribute, 0) != 0;
}

// The queues of a CUPS-Get-Printers answer: each printer's attributes form one group.
std::vector<CupsPrintSpooler::Queue> QueuesOf(ipp_t* response) {
  std::vector<CupsPrintSpooler::Queue> queues;
  std::optional<CupsPrintSpooler::Queue> current;
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;
       attribute = ippNextAttribute(response)) {
    // An unnamed attribute, or one outside the printer group, closes the printer being collected;
    // a printer without printer-name is dropped.
    if (!ippGetName(attribute) || ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      if (current && !current->name.empty()) queues.push_back(*current);
      current.reset();
      continue;
    }
    // The first printer attribute after such a break starts a new queue.
    if (!current) current.emplace();
    Take(attribute, *current);
  }
  // Nothing follows the last printer to close it, so it is added here.
  if (current && !current->name.empty()) queues.push_back(*current);
  return queues;
}

// Maps the CUPS printer-type bits and the sharing flag to printerAttribute bits; Published needs
// both a shared queue and a server that announces its shares.
uint32_t AttributesOf(const CupsPrintSpooler::Queue& queue, bool serverShares) {
  uint32_t bits = 0;
  if (queue.type & CUPS_PRINTER_DEFAULT) bits |= printerAttribute::Default;
  if (queue.shared) bits |= printerAttribute::Shared;
  if (queue.shared && serverShares) bits |= printerAttribute::Published;
  // Remote and local exclude each other: every queue gets exactly one of the two bits.
  bits |= (queue.type & CUPS_PRINTER_REMOTE) ? printerAttribute::Network : printerAttribute::Local;
  // A queue without a driver passes the job on as it comes.
  if (queue.makeAndModel.empty() || queue.makeAndModel == "Local Raw Printer") {
    bits |= printerAttribute::RawOnly;
  }
  return bits;
}

}  // namespace

CupsPrintSpooler::CupsPrintSpooler(std::string server, int port)
    : server_(std::move(server)), port_(port) {}

std::string CupsPrintSpooler::WithoutLogin(const std::string& uri) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const size_t start = scheme + 3;
  // Without a path the authority runs to the end; an @ inside the path lies past end and is
  // ignored.
  const size_t end = std::min(uri.find('/', start), uri.size());
  const size_t at = uri.rfind('@', end - 1);
  // An @ found before the authority lies in the scheme and is no login.
  if (at == std::string::npos || at < start) return uri;
  return uri.substr(0, start) + uri.substr(at + 1);
}

std::vector<PrinterRecord> CupsPrintSpooler::RecordsOf(const std::vector<Queue>& queues, int level,
                                                       bool serverShares) {
  std::vector<PrinterRecord> records;
  for (const Queue& queue : queues) {
    PrinterRecord record;
    record.name = queue.name;
    // Only remote queues name a server, the host of printer-uri-supported; local queues leave it
    // empty.
    const std::string server = (queue.type & CUPS_PRINTER_REMOTE) ? HostOf(queue.uriSupported) : "";
    switch (level) {
      case 1:
        record.flags = kPrinterEnumIconPrinter;
        // Level 1 joins name, make and model, and location with commas, e.g. "q1,Generic PS,Hall".
        record.description = queue.name + "," + queue.makeAndModel + "," + queue.location;
        record.comment = queue.info;
        break;
      case 2:
        record.serverName = server;
        // Only a shared queue has a share name, which is its queue name.
        record.shareName = queue.shared ? queue.name : "";
        record.portName = WithoutLogin(queue.deviceUri);
        record.driverName = queue.makeAndModel;
        record.comment = queue.info;
        record.location = queue.location;
        record.attributes = AttributesOf(queue, serverShares);
        break;
      case 4:
        record.serverName = server;
        record.attributes = AttributesOf(queue, serverShares);
        break;
      case 5:
        record.portName = WithoutLogin(queue.deviceUri);
        record.attributes = AttributesOf(queue, serverShares);
        break;
      default:
        // Any level other than 1, 2, 4 or 5 gives an empty list, whatever the queues.
        return {};
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::optional<CupsPrintSpooler::Answer> CupsPrintSpooler::Ask() const {
  // An empty server means the scheduler the client library is configured for.
  const std::string server = server_.empty() ? cupsServer() : server_;
  const std::unique_ptr<http_t, HttpCloser> http(
      httpConnect2(server.c_str(), port_, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                   kConnectMs, nullptr));
  if (!http) return {};
  httpSetTimeout(http.get(), kRequestSeconds, nullptr, nullptr);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char* const wanted[] = {
      "printer-name",           "printer-info",          "printer-location", "device-uri",
      "printer-make-and-model", "printer-uri-supported", "printer-type",     "printer-is-shared"};
  // Only the attributes that Take reads are requested.
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  // cupsDoRequest takes ownership of the request and frees it, so only the response is held here.
  const std::unique_ptr<ipp_t, IppDeleter> response(cupsDoRequest(http.get(), request, "/"));
  if (!response) return {};
  Answer answer;
  // A scheduler without printers answers "not found".
  if (ippGetStatusCode(response.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    answer.queues = QueuesOf(response.get());
  } else if (ippGetStatusCode(response.get()) != IPP_STATUS_ERROR_NOT_FOUND) {
    // Any other error status drops the whole answer, so a failure never shows as an empty list.
    return {};
  }
  int count = 0;
  cups_option_t* settings = nullptr;
  // Reading the settings may need a login, which is never asked for here.
  cupsSetPasswordCB2(
      [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; },
      nullptr);
  // The callback installed above supplies no password, so a server that demands a login makes this
  // fail and serverShares stays false.
  if (cupsAdminGetServerSettings(http.get(), &count, &settings)) {
    const char* share = cupsGetOption(CUPS_SERVER_SHARE_PRINTERS, count, settings);
    // Only the value "1" counts as sharing.
    answer.serverShares = share && std::string(share) == "1";
    cupsFreeOptions(count, settings);
  }
  return answer;
}

std::optional<std::vector<PrinterRecord>> CupsPrintSpooler::EnumPrinters(int level) const {
  const auto answer = Ask();
  // A missing answer stays distinct from an answer without queues.
  if (!answer) return {};
  return RecordsOf(answer->queues, level, answer->serverShares);
}

}  // namespace velmora
