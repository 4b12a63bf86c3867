// The MD5 of one file as the product file lists compute it, as a whole process, for
// bench/md5/run to time next to md5sum: bench_file_md5 MACHINE_ROOT HOST_PATH
#include <iostream>
#include <string>

#include "platform/files/PathMap.h"
#include "platform/files/modMainHash.h"
#include "platform/files/vlmFileUtility.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/machine/Machine.h"

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc != 3) {
    std::cerr << "usage: bench_file_md5 MACHINE_ROOT HOST_PATH\n";
    return 1;
  }
  LinuxProcess::InstallForThisProgram();
  const Machine machine(argv[1], "bench");
  if (!machine.EnsureCreated(RegionalSettings::FromHost())) {
    std::cerr << "cannot create the machine root " << argv[1] << "\n";
    return 1;
  }
  const PathMap paths(machine.Root());
  const vlmFileUtility files(paths, "C:\\", "C:\\");
  // Drive Z: is the host's root.
  std::string path = std::string("Z:") + argv[2];
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  std::cout << modMain::Hash(files, path) << "\n";
  return 0;
}
