// VelmoraServer next to nginx (Debian's, sendfile on) serving the same 64 MiB file to one
// client and to ten at once; durable report posts from 50 clients, each a new connection with
// the tool's fields and a report of the tool's size, with their latency; and the memory of a
// fresh server while ten clients download 64 MiB each. Both servers run as programs on
// loopback. Run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true so
// that the pairs alternate; the ratios printed at the end are those of the medians.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "ServerProgram.h"
#include "TimesReporter.h"
#include "codec/CodePage.h"
#include "net/vlmHTTP.h"
#include "platform/linux/LinuxProcess.h"
#include "support/LoopbackListener.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kBytes = 64u << 20;

using velmora::testing::LoopbackListener;

size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

size_t Keep(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// One GET; the bytes of the body, or 0 on failure.
uint64_t Fetch(const std::string& url) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROXY, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
  curl_off_t bytes = 0;
  const bool done = curl_easy_perform(handle) == CURLE_OK &&
                    curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &bytes) == CURLE_OK;
  curl_easy_cleanup(handle);
  return done ? static_cast<uint64_t>(bytes) : 0;
}

// The files, both servers for the whole run, and a way to start another VelmoraServer.
class Servers {
 public:
  Servers()
      : root_(fs::temp_directory_path() / ("velmora-serverbench-" + std::to_string(getpid()))) {
    fs::create_directories(root_ / "www" / "downloads");
    fs::create_directories(root_ / "velmora-downloads");
    std::string program(kBytes, '\0');
    for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7919 >> 3);
    std::ofstream(root_ / "www" / "downloads" / "remote.exe", std::ios::binary) << program;
    std::ofstream(root_ / "velmora-downloads" / "remote.exe", std::ios::binary) << program;
    // On the disk before any case runs: the durable posts' syncs would write them otherwise.
    sync();
    velmoraPort_ = LoopbackListener::FreePort();
    velmora_ = StartVelmora(velmoraPort_, "data");
    nginxPort_ = LoopbackListener::FreePort();
    std::ofstream(root_ / "nginx.conf")
        << "daemon off; master_process off; worker_processes 1; user root;\n"
        << "error_log " << (root_ / "nginx-error.log").string() << ";\n"
        << "pid " << (root_ / "nginx.pid").string() << ";\n"
        << "events { worker_connections 1024; }\n"
        << "http { access_log off; sendfile on; tcp_nopush on; default_type "
           "application/octet-stream;\n"
        << "  client_body_temp_path " << (root_ / "nginx-body").string() << ";\n"
        << "  server { listen 127.0.0.1:" << nginxPort_ << "; root " << (root_ / "www").string()
        << "; } }\n";
    nginx_ = std::make_unique<ServerProgram>(
        std::vector<std::string>{"/usr/sbin/nginx", "-p", root_.string(), "-c",
                                 (root_ / "nginx.conf").string()},
        nginxPort_);
  }
  ~Servers() {
    velmora_.reset();
    nginx_.reset();
    std::error_code error;
    fs::remove_all(root_, error);
  }

  // All clients of the benchmark come from 127.0.0.1: the per-address limits are raised to
  // let 50 of them in at once.
  std::unique_ptr<ServerProgram> StartVelmora(int port, const std::string& data) const {
    return std::make_unique<ServerProgram>(
        std::vector<std::string>{VELMORA_SERVER, "--listen", "127.0.0.1:" + std::to_string(port),
                                 "--data", (root_ / data).string(), "--downloads",
                                 (root_ / "velmora-downloads").string(),
                                 "--connections-per-address", "200", "--heads-per-address", "200"},
        port);
  }
  std::string Velmora(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(velmoraPort_) + path;
  }
  std::string Nginx(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(nginxPort_) + path;
  }

 private:
  fs::path root_;
  int velmoraPort_ = 0;
  int nginxPort_ = 0;
  std::unique_ptr<ServerProgram> velmora_;
  std::unique_ptr<ServerProgram> nginx_;
};

Servers& Both() {
  static Servers servers;
  return servers;
}

void Download(benchmark::State& state, const std::string& url) {
  for (auto _ : state) {
    if (Fetch(url) != kBytes) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void DownloadVelmora(benchmark::State& state) {
  Download(state, Both().Velmora("/downloads/remote.exe"));
}
void DownloadNginx(benchmark::State& state) {
  Download(state, Both().Nginx("/downloads/remote.exe"));
}

void TenDownloads(benchmark::State& state, const std::string& url) {
  for (auto _ : state) {
    std::atomic<bool> short_ = false;
    std::vector<std::thread> clients;
    for (int c = 0; c < 10; ++c) {
      clients.emplace_back([&] {
        if (Fetch(url) != kBytes) short_ = true;
      });
    }
    for (auto& client : clients) client.join();
    if (short_) state.SkipWithError("short download");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10 * kBytes);
}

void TenDownloadsVelmora(benchmark::State& state) {
  TenDownloads(state, Both().Velmora("/downloads/remote.exe"));
}
void TenDownloadsNginx(benchmark::State& state) {
  TenDownloads(state, Both().Nginx("/downloads/remote.exe"));
}

// A report whose post has the tool's usual size (4.8 KB with its fields), in Windows-1252
// with CR LF line ends.
std::string ReportText() {
  const char* lines[] = {
      "  -Service-Tool-Version : 1.0.0",
      "  -Computer-Name : PC-BÜRO-07",
      "ok-Memory Phys. Avail. : 3.87 GByte",
      "ok-Windows-TempPath : C:\\Users\\Jürgen\\AppData\\Local\\Temp\\",
      ">>-NT Security Write Velmora",
      "  -Sortiva Datenpfad : \\\\server\\daten\\Sortiva\\Größen",
      ">>-Connection Speed By Head : http://www.velmora.de : 24 times in 5093 ms",
      "  -NIC#01 : eth0 (Intel(R) Ethernet) [1000 MBit/s]",
      "ok-Karomat Datenbank KRDAT.MDB : 104,857,600 Bytes",
  };
  std::string text;
  for (size_t i = 0; text.size() < 3400; ++i) {
    text += lines[i % std::size(lines)];
    text += "\r\n";
  }
  return velmora::CodePage::Utf8ToAnsi(text);
}

// Each client posts 40 reports, each on a connection of its own as the tool does; an answer
// comes after the report and the index are on the disk. Reports the latency of every post.
void ReportPosts(benchmark::State& state) {
  const std::string report = velmora::CodePage::AnsiToUtf8(ReportText());
  velmora::vlmHTTP fields;
  const std::string body = velmora::CodePage::Utf8ToAnsi(fields.FieldsToString(
      {"testresult=" + report, "computername=PC-BÜRO-07", "kdnrkr=10234",
       "kdnrsv=", "signatur=" + velmora::server::ServerApp::Signature(report, "VlmST-01")}));
  const std::string url = Both().Velmora("/kr32/testresults.asp");
  constexpr int kClients = 50;
  constexpr int kEach = 40;
  std::vector<double> latencies;
  std::mutex latenciesLock;
  for (auto _ : state) {
    std::atomic<int> failed = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&] {
        std::vector<double> mine;
        // One handle, but a new connection for every post.
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Keep);
        std::string answer;
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
        for (int i = 0; i < kEach; ++i) {
          answer.clear();
          const auto start = std::chrono::steady_clock::now();
          long status = 0;
          if (curl_easy_perform(handle) != CURLE_OK ||
              curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
              status != 200 || answer.starts_with("ERROR")) {
            ++failed;
          }
          mine.push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
        }
        curl_easy_cleanup(handle);
        const std::lock_guard lock(latenciesLock);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
      });
    }
    for (auto& client : clients) client.join();
    if (failed > 0) state.SkipWithError("posts failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kClients * kEach);
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&latencies](double share) {
    return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(share * (latencies.size() - 1))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["body_bytes"] = static_cast<double>(body.size());
}

// A server of its own, so that nothing else has raised its peak before.
void TenDownloadsMemory(benchmark::State& state) {
  const int port = LoopbackListener::FreePort();
  const auto server = Both().StartVelmora(port, "memory-data");
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/downloads/remote.exe";
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < 10; ++c) clients.emplace_back([&] { Fetch(url); });
    for (auto& client : clients) client.join();
  }
  state.counters["server_peak_MiB"] = server->PeakMiB();
}

}  // namespace

BENCHMARK(DownloadVelmora)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DownloadNginx)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TenDownloadsVelmora)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TenDownloadsNginx)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReportPosts)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(TenDownloadsMemory)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* ours, const char* theirs, const char* what) {
    const auto a = reporter.Time(ours);
    const auto b = reporter.Time(theirs);
    if (a && b) {
      std::printf("%s: rate of VelmoraServer / rate of nginx: %.2f\n", what, *b / *a);
    }
  };
  std::printf("\n");
  ratio("DownloadVelmora/real_time", "DownloadNginx/real_time",
        "one 64 MiB download (goal >= 0.9)");
  ratio("TenDownloadsVelmora/real_time", "TenDownloadsNginx/real_time",
        "ten parallel 64 MiB downloads (goal >= 1.0)");
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
