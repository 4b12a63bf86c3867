/*
 * Answers every fact question from a public field, so a test sets a field before the code under
 * test reads it.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/host/SystemFacts.h"

namespace velmora {

// Fixed answers in place of the host's.
class FixedFacts : public SystemFacts {
 public:
  std::string HostName() const override { return host; }
  std::string MachineIdentity() const override { return identity; }
  std::string UserName() const override { return user; }
  std::optional<MemoryFacts> Memory() const override { return memory; }
  // The path is ignored: every folder reports the same free space.
  std::optional<uint64_t> FreeBytes(const std::string&) const override { return free; }

  std::string host = "buero-pc.example.lan";
  std::string identity = "0123456789abcdef0123456789abcdef";
  std::string user = "anna";
  // Both start as empty optionals, so these questions have no answer until a test fills them.
  std::optional<MemoryFacts> memory;
  std::optional<uint64_t> free;
};

}  // namespace velmora
