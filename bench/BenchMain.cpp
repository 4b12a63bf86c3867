// The entry point of the benchmark programs without one of their own.
#include <benchmark/benchmark.h>

#include "platform/linux/LinuxProcess.h"

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
