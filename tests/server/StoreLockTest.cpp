#include "StoreLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "support/TempFolder.h"

namespace velmora::server {
namespace {

// Who may own a store beside whom: the sole owner alone, instances beside each other under
// names of their own. A refused one names the process that holds the store.
TEST(StoreLock, OneOwnerOrInstancesOfDifferentNames) {
  const struct {
    const char* name;
    std::vector<const char*> first;  // "" is the sole owner
    const char* second;
    bool refused;
  } cases[] = {
      {"a second sole owner", {""}, "", true},
      {"an instance beside the sole owner", {""}, "a", true},
      {"the sole owner beside an instance", {"a"}, "", true},
      {"the same instance name twice", {"a", "b"}, "a", true},
      {"another instance name", {"a", "b"}, "c", false},
  };
  for (const auto& c : cases) {
    testing::TempFolder folder;
    std::vector<std::unique_ptr<StoreLock>> held;
    for (const char* instance : c.first) {
      held.push_back(std::make_unique<StoreLock>(folder.Path(), instance, "VelmoraServer"));
    }
    std::optional<std::string> refusal;
    try {
      StoreLock second(folder.Path(), c.second, "VelmoraServer migrate");
    } catch (const StoreLock::Refused& refused) {
      refusal = refused.what();
    }
    EXPECT_EQ(refusal.has_value(), c.refused) << c.name;
    if (refusal) {
      EXPECT_NE(refusal->find("process " + std::to_string(getpid())), std::string::npos)
          << c.name << ": " << *refusal;
    }
  }
}

// An owner that ended leaves the store to the next, whichever kind it is.
TEST(StoreLock, AnEndedOwnerLeavesTheStoreFree) {
  testing::TempFolder folder;
  { StoreLock sole(folder.Path(), "", "VelmoraServer"); }
  { StoreLock instance(folder.Path(), "a", "VelmoraServer"); }
  EXPECT_NO_THROW(StoreLock(folder.Path(), "", "VelmoraServer migrate"));
}

}  // namespace
}  // namespace velmora::server
