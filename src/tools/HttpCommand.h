#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "net/vlmHTTP.h"
#include "platform/files/HostFileSystem.h"

namespace velmora {

// "http get|head URL" and "http post URL NAME=VALUE …": one request with exactly the client
// the tool uses, its defaults and the machine's proxy settings. The body's bytes go to `out`
// unchanged as they arrive (or to the file of "-o FILE", which keeps what it was unless a whole
// answer came: a regular file is replaced at the end, a FIFO or device written into); the
// status code and the client's error events go to `err`. Exit code 0 for status 200, else 1.
class HttpCommand {
 public:
  explicit HttpCommand(vlmHTTP::ProxySource proxySource = {},
                       std::chrono::seconds totalTime = vlmHTTP::kDefaultTotalTime,
                       uint64_t maxBodyBytes = vlmHTTP::kDefaultMaxBodyBytes,
                       HostFileSystem& files = HostFileSystem::Host())
      : proxySource_(std::move(proxySource)),
        totalTime_(totalTime),
        maxBodyBytes_(maxBodyBytes),
        files_(files) {}

  int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) const;

 private:
  vlmHTTP::ProxySource proxySource_;
  std::chrono::seconds totalTime_;
  uint64_t maxBodyBytes_;
  HostFileSystem& files_;
};

}  // namespace velmora
