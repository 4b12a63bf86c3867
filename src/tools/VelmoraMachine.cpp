// VelmoraMachine: the machine view from the command line, for support staff and scripts.
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "base/modErrorService.h"
#include "db/ProgIds.h"
#include "net/ProxyConfig.h"
#include "platform/linux/CupsPrintSpooler.h"
#include "platform/linux/HostFiles.h"
#include "platform/linux/LinuxHostAccounts.h"
#include "platform/linux/LinuxHostAdapters.h"
#include "platform/linux/LinuxIcmp.h"
#include "platform/linux/LinuxPosixAccess.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/LinuxSamba.h"
#include "platform/linux/LinuxSettingsFiles.h"
#include "platform/linux/LinuxSystemFacts.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineSettings.h"
#include "platform/machine/ToolSettings.h"
#include "platform/registry/WineRegistry.h"
#include "tools/DbCommand.h"
#include "tools/DemoMachine.h"
#include "tools/GenCommand.h"
#include "tools/HttpCommand.h"
#include "tools/MachineCommand.h"
#include "tools/NetworkCommand.h"
#include "tools/RegCommand.h"

namespace {

// Printed to standard error when the first argument is missing or is not one of the known
// commands; main then returns 1.
constexpr const char* kUsage =
    "Usage: VelmoraMachine reg query|add|delete|export KEY [options]\n"
    "       VelmoraMachine path WINPATH|HOSTPATH\n"
    "       VelmoraMachine ver FILE\n"
    "       VelmoraMachine sysinfo\n"
    "       VelmoraMachine sd KEY|FILE\n"
    "       VelmoraMachine shares\n"
    "       VelmoraMachine http get|head URL [-o FILE]\n"
    "       VelmoraMachine http post URL NAME=VALUE ... [-o FILE]\n"
    "       VelmoraMachine ping|tracert HOST\n"
    "       VelmoraMachine nics|printers\n"
    "       VelmoraMachine gen id|encrypt TEXT|decrypt TEXT|field STRUCTURE NAME [VALUE]\n"
    "       VelmoraMachine db query|exec CONNECTION SQL\n"
    "       VelmoraMachine db tables|links CONNECTION\n"
    "       VelmoraMachine db create FILE\n"
    "       VelmoraMachine db adduser WORKGROUP USER   (password on standard input)\n"
    "       WINEPREFIX=NEWROOT VelmoraMachine demo SERVER PUBLICKEY   (the demo machine)\n"
    "  The options are those of the Windows command reg, for example:\n"
    "  VelmoraMachine reg add \"HKLM\\Software\\Velmora\\Sortiva\" /v KDNR /t REG_SZ /d 12345 /f\n"
    "  VelmoraMachine reg query \"HKLM\\Software\\Velmora\" /s\n";

}  // namespace

// main checks the command name, then chooses and prepares the machine root, and only then builds
// each command with the host services it uses. A command's return value becomes the exit code, and
// every refusal before dispatch returns 1.
int main(int argc, char** argv) {
  using namespace velmora;
  LinuxProcess::InstallForThisProgram();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // With no arguments the command is the empty string, which is not in the set below, so the usage
  // is printed.
  const std::string command = arguments.empty() ? "" : arguments[0];
  const std::set<std::string> commands = {"reg",      "path", "ver",  "sysinfo", "sd",
                                          "shares",   "http", "ping", "tracert", "nics",
                                          "printers", "gen",  "db",   "demo"};
  if (!commands.contains(command)) {
    std::cerr << kUsage;
    return 1;
  }
  const Machine::Environment environment = Machine::HostEnvironment();
  // The demo machine is built only where WINEPREFIX names a machine root that is not there
  // yet: never into ~/.wine or the default machine.
  const std::string prefix = environment.Variable("WINEPREFIX");
  // An existing system.reg under the prefix marks a machine that is already there. For example,
  // WINEPREFIX=/tmp/new with no /tmp/new/system.reg passes, while an empty or unset WINEPREFIX is
  // refused.
  if (command == "demo" && (prefix.empty() || std::filesystem::exists(prefix + "/system.reg"))) {
    std::cerr << "ERROR: VelmoraMachine demo needs WINEPREFIX naming a new machine root.\n";
    return 1;
  }
  // Only the tool's own default machine and a new demo machine are made where no folder is: a
  // mistyped WINEPREFIX must not become a new, empty machine.
  const Machine machine(Machine::ChooseRoot(environment), environment.login);
  // The third argument lets Prepare create the root: true for demo, or when the environment names
  // no machine. A named root that is missing therefore comes back as ENOENT instead of being
  // created.
  const int error = machine.Prepare(RegionalSettings::FromHost(), ProgIds::Registrations(),
                                    command == "demo" || !Machine::Named(environment));
  // Only a machine named by WINEPREFIX gets this message; any other error, including ENOENT for an
  // unnamed root, falls through to the general message below.
  if (error == ENOENT && Machine::Named(environment)) {
    std::cerr << "FEHLER: Die Maschine " << machine.Root()
              << ", die WINEPREFIX nennt, gibt es nicht.\n";
    return 1;
  }
  if (error != 0) {
    std::cerr << "ERROR: The machine root " << machine.Root()
              << " cannot be used: " << HostFiles::ErrorText(error) << "\n";
    return 1;
  }
  // The arguments after the command name; each command parses its own.
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  const PathMap paths(machine.Root());
  if (const auto drive = paths.ToHost("C:\\")) modErrorService::SetFallbackFolder(*drive);
  WineRegistry registry(machine.Root());
  // db is given only the path map and the standard streams, not the registry.
  if (command == "db") return DbCommand(paths).Run(rest, std::cin, std::cout, std::cerr);
  if (command == "http") {
    vlmRegistry settingsRegistry(registry);
    const ToolSettings settings(settingsRegistry);
    // The proxy configuration is worked out only when HttpCommand calls this lambda, from the
    // registry and environment at that time. The timeout and body limit are read once, from
    // ToolSettings over the same registry.
    const HttpCommand http(
        [&registry, &environment] {
          return ProxyConfig::FromMachine(registry, environment.Variable);
        },
        std::chrono::seconds(settings.HTTPTotalTimeOutS()), settings.HTTPMaxBodyBytes());
    return http.Run(rest, std::cout, std::cerr);
  }
  // The four network commands share one NetworkCommand; printers is whatever is left after the
  // first three checks.
  if (command == "ping" || command == "tracert" || command == "nics" || command == "printers") {
    LinuxIcmp icmp;
    const LinuxHostAdapters adapters;
    const CupsPrintSpooler spooler;
    // The decimal setting is taken from the machine's regional settings in the registry.
    const NetworkCommand network(icmp, adapters, spooler,
                                 MachineSettings::Regional(registry).decimal);
    if (command == "ping") return network.Ping(rest, std::cout, std::cerr);
    if (command == "tracert") return network.TraceRoute(rest, std::cout, std::cerr);
    if (command == "nics") return network.Adapters(std::cout);
    return network.Printers(std::cout);
  }
  // Built once here because gen, demo and the machine commands below all take it.
  const LinuxSystemFacts facts;
  if (command == "gen") {
    const GenComponent component(GenComponent::Edition::Products, registry, facts, machine.Root());
    return GenCommand(component).Run(rest, std::cout, std::cerr);
  }
  if (command == "demo") {
    // The demo is installed onto the prepared root, with its C: drive at drive_c beneath it.
    const ProductInstaller::Machine demo{registry, HostFileSystem::Host(), machine.Root(),
                                         machine.Root() + "/drive_c", facts};
    return DemoMachine(demo).Run(rest, std::cout, std::cerr);
  }
  const LinuxHostAccounts accounts;
  const LinuxPosixAccess posix;
  // File security is built from the POSIX access layer and the host accounts, and handed to
  // MachineCommand.
  const HostFileSecurity files(posix, accounts);
  const MachineCommand machineCommand(paths, registry, facts, files);
  if (command == "path") return machineCommand.Path(rest, std::cout, std::cerr);
  if (command == "ver") return machineCommand.Version(rest, std::cout, std::cerr);
  if (command == "sysinfo") return machineCommand.SystemInfo(std::cout);
  if (command == "shares") {
    const LinuxSamba samba;
    const LinuxSettingsFiles settings;
    return machineCommand.ListShares(Shares(paths, samba, settings), std::cout);
  }
  if (command == "sd") return machineCommand.Security(rest, machine.Root(), std::cout, std::cerr);
  // Only reg reaches this line, because every other name in the set has returned above. RegCommand
  // writes any export through HostFileSystem::Host(), its default.
  return RegCommand(registry).Run(rest, std::cin, std::cout, std::cerr);
}
