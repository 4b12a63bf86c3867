// The tool as a newcomer meets it: "/report" of a fresh machine with the maker's server and
// every site on loopback and the speed tests limited to 300 ms (goal: at most 10 s), as a whole
// process. The start of the program to its window is measured as a whole process on a real X
// server by bench/start/run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ServerApp.h"
#include "app/ProgramServices.h"
#include "platform/linux/LinuxProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

// A fresh machine root whose tool settings point at a server of this process.
class Stage {
 public:
  Stage() : folder_(fs::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    server::ServerApp::Options options;
    options.dataFolder = (folder_ / "data").string();
    options.speedTestBytes = 1u << 20;
    server_ = std::make_unique<server::ServerApp>(options);
    const int port = server_->Listen("127.0.0.1", 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    Machine machine(Root(), "bench");
    machine.EnsureCreated(RegionalSettings{});
    WineRegistry registry(Root());
    vlmRegistry settings(registry);
    const auto set = [&settings](const char* name, const std::string& value) {
      vlmRegistry::Args args;
      args.KeyPath = "Software\\Velmora\\VelmoraST";
      settings.Value(name, "", args, value);
    };
    set("ServiceServer", address);
    for (const char* site : {"SiteA", "SiteB", "SiteC", "SiteD", "SiteE"}) set(site, address + "/");
    set("CheckConnectionSpeedTimeMS", "300");
  }
  ~Stage() {
    server_->Stop();
    fs::remove_all(folder_);
  }
  std::string Root() const { return (folder_ / "machine").string(); }

 private:
  fs::path folder_;
  std::unique_ptr<server::ServerApp> server_;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void ReportOfThisMachine(benchmark::State& state) {
  const std::string command =
      "WINEPREFIX='" + TheStage().Root() + "' " + VELMORA_ST + " /report > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("VelmoraST /report failed");
  }
}
BENCHMARK(ReportOfThisMachine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  LinuxProcess::InstallForThisProgram();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
