#pragma once

#include <cstdint>
#include <functional>

#include "info/clsInformation.h"
#include "net/vlmHTTP.h"
#include "platform/host/NetworkDrives.h"
#include "platform/maker/GenComponent.h"
#include "platform/security/privAdmin.h"

namespace velmora {

// What the product probes work with besides the application-wide objects.
struct ProbeServices {
  const clsInformation::Services& information;  // for each probe's own interpreter
  const GenComponent& karomatComponent;         // the article-management edition
  const GenComponent& productsComponent;        // the edition of the other products
  vlmHTTP::ProxySource proxy;
  const NetworkDrives& drives;
  privAdmin* admin = nullptr;  // grants registry rights; without it nothing is granted
  // Milliseconds on a steady clock; the host's unless a test gives its own.
  std::function<int64_t()> tick = {};
  // Returns once `tick` has reached the given value, letting the window system run
  // meanwhile; the host's unless a test gives its own.
  std::function<void(int64_t)> waitUntil = {};

  // The host's clock and wait where none is given.
  ProbeServices WithHostClock() const;
};

}  // namespace velmora
