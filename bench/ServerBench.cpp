// VelmoraServer against nginx serving the same bytes (the 64 MiB speed-test file and a 64 MiB
// download), report posts per second with durable storage from 50 clients, and the server's
// memory while ten clients download 64 MiB each. Both servers run as programs on loopback.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "TimesReporter.h"
#include "codec/CodePage.h"
#include "codec/vlmCodeURL.h"
#include "platform/linux/LinuxProcess.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t kBytes = 64u << 20;

int FreePort() {
  static int next = 18000 + static_cast<int>(getpid() % 1000) * 10;
  return next++;
}

pid_t Start(const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return child;
}

size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// One GET; the bytes of the body, or 0 on failure.
uint64_t Fetch(const std::string& url) {
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
  curl_off_t bytes = 0;
  const bool done = curl_easy_perform(handle) == CURLE_OK &&
                    curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &bytes) == CURLE_OK;
  curl_easy_cleanup(handle);
  return done ? static_cast<uint64_t>(bytes) : 0;
}

// Both servers with the same files, for the whole run.
class Servers {
 public:
  Servers() : root_(fs::temp_directory_path() / ("velmora-serverbench-" + std::to_string(getpid()))) {
    fs::create_directories(root_ / "www" / "downloads");
    fs::create_directories(root_ / "velmora-downloads");
    std::string speed(kBytes, 'x');
    for (size_t i = 0; i < speed.size(); ++i) speed[i] = static_cast<char>('A' + i % 26);
    std::ofstream(root_ / "www" / "DownloadSpeedTest.txt", std::ios::binary) << speed;
    std::string program(kBytes, '\0');
    for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7919 >> 3);
    std::ofstream(root_ / "www" / "downloads" / "remote.exe", std::ios::binary) << program;
    std::ofstream(root_ / "velmora-downloads" / "remote.exe", std::ios::binary) << program;
    velmoraPort_ = FreePort();
    nginxPort_ = FreePort();
    velmora_ = Start({VELMORA_SERVER, "--listen", "127.0.0.1:" + std::to_string(velmoraPort_),
                      "--data", (root_ / "data").string(), "--downloads",
                      (root_ / "velmora-downloads").string(), "--speedtest-bytes",
                      std::to_string(kBytes), "--connections-per-address", "200"});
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
    nginx_ = Start({"/usr/sbin/nginx", "-p", root_.string(), "-c", (root_ / "nginx.conf").string()});
  }
  ~Servers() {
    for (const pid_t child : {velmora_, nginx_}) {
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
    std::error_code error;
    fs::remove_all(root_, error);
  }

  std::string Velmora(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(velmoraPort_) + path;
  }
  std::string Nginx(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(nginxPort_) + path;
  }
  // The most memory the server program has held, in bytes.
  uint64_t VelmoraPeakMemory() const {
    std::ifstream status("/proc/" + std::to_string(velmora_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
  }

 private:
  fs::path root_;
  int velmoraPort_ = 0;
  int nginxPort_ = 0;
  pid_t velmora_ = -1;
  pid_t nginx_ = -1;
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

void SpeedTestVelmora(benchmark::State& state) {
  Download(state, Both().Velmora("/DownloadSpeedTest.txt"));
}
void SpeedTestNginx(benchmark::State& state) {
  Download(state, Both().Nginx("/DownloadSpeedTest.txt"));
}
void ProgramVelmora(benchmark::State& state) {
  Download(state, Both().Velmora("/downloads/remote.exe"));
}
void ProgramNginx(benchmark::State& state) {
  Download(state, Both().Nginx("/downloads/remote.exe"));
}

// 20 KB reports, signed, from 50 clients at once; each answer comes after file and index are
// on the disk.
void ReportPosts(benchmark::State& state) {
  const std::string report(20000, 'r');
  const std::string body =
      "testresult=" + velmora::vlmCodeURL().EnCodeB2S(report) +
      "&computername=BENCH&signatur=" + velmora::server::ServerApp::Signature(report, "VlmST-01") +
      "\r\n";
  const std::string url = Both().Velmora("/kr32/testresults.asp");
  constexpr int kClients = 50;
  constexpr int kEach = 40;
  for (auto _ : state) {
    std::atomic<int> failed = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&] {
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
        for (int i = 0; i < kEach; ++i) {
          long status = 0;
          if (curl_easy_perform(handle) != CURLE_OK ||
              curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
              status != 200) {
            ++failed;
          }
        }
        curl_easy_cleanup(handle);
      });
    }
    for (auto& client : clients) client.join();
    if (failed > 0) state.SkipWithError("posts failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kClients * kEach);
}

// Ten parallel 64 MiB downloads; the server's peak memory afterwards.
void ParallelDownloadsMemory(benchmark::State& state) {
  const std::string url = Both().Velmora("/downloads/remote.exe");
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int c = 0; c < 10; ++c) clients.emplace_back([&] { Fetch(url); });
    for (auto& client : clients) client.join();
  }
  state.counters["server_peak_MiB"] =
      static_cast<double>(Both().VelmoraPeakMemory()) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(SpeedTestVelmora)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SpeedTestNginx)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramVelmora)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ProgramNginx)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReportPosts)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ParallelDownloadsMemory)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* ours, const char* theirs, const char* what) {
    const auto a = reporter.Time(ours);
    const auto b = reporter.Time(theirs);
    if (a && b) std::printf("%s: rate of VelmoraServer / rate of nginx (goal >= 1.0): %.2f\n", what, *b / *a);
  };
  std::printf("\n");
  ratio("SpeedTestVelmora/real_time", "SpeedTestNginx/real_time", "64 MiB speed-test file");
  ratio("ProgramVelmora/real_time", "ProgramNginx/real_time", "64 MiB download");
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
