#include "products/ProbeServices.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/SteadyClock.h"
#include "platform/host/Ui.h"

namespace velmora {
namespace {

// Lets the window system run in slices of at most 20 ms until the moment has come.
void WaitPumping(int64_t until) {
  for (int64_t now = SteadyMilliseconds(); now < until; now = SteadyMilliseconds()) {
    Ui::Get().PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(20, until - now)));
  }
}

}  // namespace

ProbeServices ProbeServices::WithHostClock() const {
  ProbeServices services = *this;
  if (!services.tick) services.tick = SteadyMilliseconds;
  if (!services.waitUntil) services.waitUntil = WaitPumping;
  return services;
}

}  // namespace velmora
