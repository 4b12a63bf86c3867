// The entry point of every test program: the host's answers about this process first.
#include <gtest/gtest.h>

#include "platform/linux/LinuxProcess.h"

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
