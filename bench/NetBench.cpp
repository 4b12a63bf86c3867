// The 64 MiB speed-test download from the maker's server on 127.0.0.1: through plain libcurl
// (its bytes counted and dropped, as "curl -o /dev/null" does), through the tool's HTTP client
// the same way, and as the tool's download speed test receives it (1 KiB text chunks counted
// by characters, none kept). Run with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true so that the cases alternate; prints the ratios
// of the median rates: the client's goal is at least 0.8 of libcurl's, the speed test's 0.9.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "ServerApp.h"
#include "TimesReporter.h"
#include "base/SteadyClock.h"
#include "base/SteadyDeadline.h"
#include "base/Utf8Text.h"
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
    size_t received = 0;
    http.HTTPGETInto(url, [&received](std::string_view bytes) { received += bytes.size(); });
    if (received != kBytes) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(VlmHttpDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the tool's download speed test asks of the client.
void SpeedTestDownload(benchmark::State& state) {
  velmora::vlmHTTP http;
  http.SetDownloadEvents(true);
  size_t characters = 0;
  const int64_t start = velmora::SteadyMilliseconds();
  const velmora::SteadyDeadline deadline(start + INT32_MAX);
  http.Events.PackageArrived = [&](std::string_view chunk, bool& doNotAdd) {
    characters += velmora::Utf8Text::Length(chunk);
    doNotAdd = true;
    if (deadline.SurelyAhead()) return;
    if (velmora::SteadyMilliseconds() - start > INT32_MAX) http.Cancel();
  };
  const std::string url = Server().Url();
  for (auto _ : state) {
    characters = 0;
    http.HTTPGET(url);
    if (characters != kBytes) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(SpeedTestDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Count(char*, size_t size, size_t count, void* target) {
  *static_cast<size_t*>(target) += size * count;
  return size * count;
}

void Curl(benchmark::State& state, long version) {
  const std::string url = Server().Url();
  for (auto _ : state) {
    size_t received = 0;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Count);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 256L << 10);  // as large as the client's
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, version);
    curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    if (received != kBytes) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// libcurl at its best (HTTP/1.1)...
void CurlDownload(benchmark::State& state) {
  Curl(state, CURL_HTTP_VERSION_1_1);
}
BENCHMARK(CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// ...and asking as the client must, with HTTP/1.0.
void CurlDownloadHttp10(benchmark::State& state) {
  Curl(state, CURL_HTTP_VERSION_1_0);
}
BENCHMARK(CurlDownloadHttp10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.Time("VlmHttpDownload/real_time");
  const auto speedTest = reporter.Time("SpeedTestDownload/real_time");
  const auto peer = reporter.Time("CurlDownload/real_time");
  const auto peer10 = reporter.Time("CurlDownloadHttp10/real_time");
  if (ours && peer) {
    std::printf("\nRate of vlmHTTP / rate of libcurl (goal >= 0.8): %.2f\n", *peer / *ours);
  }
  if (speedTest && peer) {
    std::printf("Rate of the speed test / rate of libcurl (goal >= 0.9): %.2f\n",
                *peer / *speedTest);
  }
  if (speedTest && peer10) {
    std::printf("Rate of the speed test / rate of libcurl with HTTP/1.0: %.2f\n",
                *peer10 / *speedTest);
  }
  benchmark::Shutdown();
  return 0;
}
