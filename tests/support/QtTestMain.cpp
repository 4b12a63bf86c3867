// The entry point of the test programs with windows: Qt's offscreen platform, German texts.
#include <gtest/gtest.h>

#include "app/QtApplication.h"
#include "platform/linux/LinuxProcess.h"

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  ::testing::InitGoogleTest(&argc, argv);
  const auto application = velmora::QtApplication::Start(argc, argv, false);
  return RUN_ALL_TESTS();
}
