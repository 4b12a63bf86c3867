#pragma once

#include "info/InformationTopics.h"
#include "products/ProbeServices.h"

namespace velmora {

// The product topics of the information interpreter: each creates a fresh probe, gives it
// the interpreter's report sink, runs its operations and releases it.
class ProductTopics {
 public:
  // `services` must outlive the table.
  static void Fill(InformationTopics& table, const ProbeServices& services);
};

}  // namespace velmora
