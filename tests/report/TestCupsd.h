#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

#include "support/TempFolder.h"

namespace velmora {

// A scheduler of the test's own, in the foreground on a socket of a temporary folder, with
// file devices allowed; administered as root through that socket.
class TestCupsd : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  bool Listening() const;
  bool Admin(const std::string& args) const;

  testing::TempFolder folder_;
  std::string socket_;
  pid_t child_ = -1;
};

}  // namespace velmora
