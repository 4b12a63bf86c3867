#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fixtures/TestMachine.h"
#include "platform/maker/GenComponent.h"
#include "products/ProbeServices.h"
#include "support/ScriptedDrives.h"

namespace velmora::testing {

// What the product probes work with on a test machine: both editions of the general
// component, network drives from a table, and a clock that moves `step` milliseconds each
// time it is read and jumps over waits (which it records).
class ProbeRig {
 public:
  ProbeRig(TestMachine& machine, const SystemFacts& facts,
           const clsInformation::Services& information)
      : karomat_(GenComponent::Edition::Karomat, machine.Registry(), facts, machine.Root()),
        others_(GenComponent::Edition::Products, machine.Registry(), facts, machine.Root()),
        services_{information,
                  karomat_,
                  others_,
                  {},
                  drives,
                  nullptr,
                  [this] { return now += step; },
                  [this](int64_t until) {
                    waits.push_back(until);
                    now = std::max(now, until);
                  }} {}

  const ProbeServices& Services() const { return services_; }
  const GenComponent& Others() const { return others_; }

  ScriptedDrives drives;
  int64_t now = 5000;
  int64_t step = 1;
  std::vector<int64_t> waits;

 private:
  GenComponent karomat_;
  GenComponent others_;
  ProbeServices services_;
};

}  // namespace velmora::testing
