/*
 * Answers echo requests from the front of `replies`, resolves names from `names` or as dotted
 * addresses, and records every request and lookup in public fields the test reads. Handles reach
 * the owner's fields by reference, so a handle must not outlive its ScriptedIcmp, and all open
 * handles consume one shared queue of replies.
 */
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostIcmp.h"

namespace velmora::testing {

// An ICMP service that answers each echo from a script and records what was sent.
class ScriptedIcmp : public HostIcmp {
 public:
  std::deque<std::optional<EchoReply>> replies;
  std::map<std::string, Ipv4Address> names;
  std::vector<EchoRequest> sent;
  std::vector<std::string> lookedUp;
  // When false, Open returns null, as if no socket could be opened.
  bool opens = true;
  bool closes = true;
  std::string hostName = " buero-pc ";

  std::unique_ptr<IcmpHandle> Open() override {
    if (!opens) return nullptr;
    return std::make_unique<Handle>(*this);
  }
  std::optional<Ipv4Address> Resolve(const std::string& name) const override {
    // Resolve is const in the interface, so the record of lookups is kept through a const_cast.
    const_cast<ScriptedIcmp*>(this)->lookedUp.push_back(name);
    const auto found = names.find(name);
    if (found != names.end()) return found->second;
    // As the host's resolver does, a dotted address stands for itself.
    unsigned parts[4];
    char end;
    if (std::sscanf(name.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                    &end) != 4) {
      return {};
    }
    return Ipv4Address{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                       static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3])};
  }
  std::string HostName() const override { return hostName; }

 private:
  class Handle : public IcmpHandle {
   public:
    explicit Handle(ScriptedIcmp& owner) : owner_(owner) {}
    std::optional<EchoReply> Send(const EchoRequest& request) override {
      owner_.sent.push_back(request);
      // An empty script means no reply, the same as a nullopt entry.
      if (owner_.replies.empty()) return {};
      auto reply = owner_.replies.front();
      owner_.replies.pop_front();
      return reply;
    }
    bool Close() override { return owner_.closes; }

   private:
    ScriptedIcmp& owner_;
  };
};

}  // namespace velmora::testing
