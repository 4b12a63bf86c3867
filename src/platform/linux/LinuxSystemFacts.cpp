/*
 * Gathers host facts for SystemFacts from libc calls and /proc text files. Memory reads
 * /proc/meminfo and /proc/self/status through one helper. The helper keeps only fields measured in
 * kB and turns them into bytes.
 */
#include "platform/linux/LinuxSystemFacts.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

namespace velmora {
namespace {

// "Name:   123 kB" lines of a /proc file, in bytes.
std::map<std::string, uint64_t> KilobyteFields(const char* path) {
  std::map<std::string, uint64_t> fields;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream value(line.substr(colon + 1));
    uint64_t number = 0;
    std::string unit;
    // "MemTotal:  2048 kB" stores 2048 * 1024 = 2097152 under "MemTotal". Lines with no kB unit
    // are skipped, and an unreadable file gives an empty map.
    if (value >> number >> unit && unit == "kB") fields[line.substr(0, colon)] = number * 1024;
  }
  return fields;
}

}  // namespace

std::string LinuxSystemFacts::HostName() const {
  char name[256] = {};
  // One byte is held back, so the zeroed buffer stays NUL-terminated even if a long name is cut
  // short.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string LinuxSystemFacts::MachineIdentity() const {
  std::ifstream file("/etc/machine-id");
  std::string identity;
  std::getline(file, identity);
  // Takes the first 32 characters of the first line; a shorter line gives "".
  return identity.size() >= 32 ? identity.substr(0, 32) : "";
}

std::string LinuxSystemFacts::UserName() const {
  const passwd* user = getpwuid(getuid());
  return user ? user->pw_name : "";
}

std::optional<MemoryFacts> LinuxSystemFacts::Memory() const {
  const auto memory = KilobyteFields("/proc/meminfo");
  const auto total = memory.find("MemTotal");
  // Without MemTotal the whole answer is absent, not zeros.
  if (total == memory.end()) return {};
  const auto field = [&](const char* name) {
    const auto found = memory.find(name);
    return found == memory.end() ? uint64_t{0} : found->second;
  };
  MemoryFacts facts;
  facts.total = total->second;
  // MemFree stands in when MemAvailable is missing. Other missing fields count as 0.
  facts.available = memory.count("MemAvailable") ? field("MemAvailable") : field("MemFree");
  facts.swapTotal = field("SwapTotal");
  facts.swapFree = field("SwapFree");
  const auto process = KilobyteFields("/proc/self/status");
  // processVirtual keeps its default when VmSize is missing.
  if (const auto size = process.find("VmSize"); size != process.end()) {
    facts.processVirtual = size->second;
  }
  return facts;
}

std::optional<uint64_t> LinuxSystemFacts::FreeBytes(const std::string& hostPath) const {
  struct statvfs info {};
  if (statvfs(hostPath.c_str(), &info) != 0) return {};
  // Blocks free to unprivileged users times the fragment size: 1000 blocks of 4096 bytes give
  // 4096000.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace velmora
