// The 64 MiB speed-test download from the maker's server on 127.0.0.1, once through the tool's
// HTTP client and once through plain libcurl into a buffer, against the same server in the same
// run. Prints our rate as a share of libcurl's; the goal is at least 0.8.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ServerApp.h"
#include "TimesReporter.h"
#include "net/vlmHTTP.h"
#include "platform/linux/LinuxProcess.h"

namespace {

constexpr size_t kBytes = 64u << 20;

// The server for the whole run, with a 64 MiB speed-test file.
class BenchServer {
 public:
  BenchServer() {
    velmora::server::ServerApp::Options options;
    options.dataFolder = "/tmp/velmora-bench-data";
    options.speedTestBytes = kBytes;
    app_ = std::make_unique<velmora::server::ServerApp>(options);
    port_ = app_->Listen("127.0.0.1", 0);
  }
  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/DownloadSpeedTest.txt";
  }

 private:
  std::unique_ptr<velmora::server::ServerApp> app_;
  int port_ = 0;
};

BenchServer& Server() {
  static BenchServer server;
  return server;
}

void VlmHttpDownload(benchmark::State& state) {
  velmora::vlmHTTP http;
  const std::string url = Server().Url();
  for (auto _ : state) {
    const std::string body = http.HTTPGET(url);
    if (body.size() != kBytes) state.SkipWithError("short download");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(VlmHttpDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void CurlDownload(benchmark::State& state) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    std::string body;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    if (body.size() != kBytes) state.SkipWithError("short download");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.Time("VlmHttpDownload/real_time");
  const auto peer = reporter.Time("CurlDownload/real_time");
  if (ours && peer) {
    std::printf("\nRate of vlmHTTP / rate of libcurl (goal >= 0.8): %.2f\n", *peer / *ours);
  }
  benchmark::Shutdown();
  return 0;
}
