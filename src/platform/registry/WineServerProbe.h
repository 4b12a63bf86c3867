#pragma once

#include <string>

namespace velmora {

// Whether a Wine server holds a prefix: while one runs it owns the prefix's hives.
class WineServerProbe {
 public:
  virtual ~WineServerProbe() = default;

  virtual bool Running(const std::string& machineRoot) const = 0;

  // This host's probe.
  static const WineServerProbe& Host();
};

}  // namespace velmora
