// Acknowledged durable report posts per second: one VelmoraServer on its SQLite index, one on
// a PostgreSQL index, and two instances sharing the PostgreSQL index and the data folder.
// 50 clients post 40 reports each (the tool's fields, a report of the tool's size), each on a
// connection of its own from 127.0.0.1 (so the limits per address are opened); a post counts when
// "OK n" came back, which is only after its file and its row are on the disk. PostgreSQL runs in a
// cluster of the benchmark's own (as root, as the packaged postgres user), with the packaged
// settings (fsync and synchronous commit on). Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true; the ratios printed at the end are those of the
// medians.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PostgresIndex.h"
#include "ServerApp.h"
#include "ServerProgram.h"
#include "TimesReporter.h"
#include "codec/CodePage.h"
#include "net/vlmHTTP.h"
#include "platform/linux/LinuxProcess.h"
#include "server/PostgresCluster.h"
#include "support/LoopbackListener.h"
#include "support/TempFolder.h"

namespace {

using velmora::testing::LoopbackListener;
constexpr int kClients = 50;
constexpr int kEach = 40;

// A report of the size the tool sends (about 60 KB), with its fields as the tool posts them.
std::string Body() {
  std::string text;
  for (int i = 0; text.size() < 60000; ++i) {
    text += "ok-Prüfung " + std::to_string(i) + " : Wert " + std::to_string(i * 7) + "\r\n";
  }
  velmora::vlmHTTP fields;
  return velmora::CodePage::Utf8ToAnsi(fields.FieldsToString(
      {"testresult=" + text, "computername=PC-BÜRO-07", "kdnrkr=10234",
       "kdnrsv=", "signatur=" + velmora::server::ServerApp::Signature(text, "VlmST-01")}));
}

// The clients, spread over the servers' ports; false when a post failed.
bool Post(const std::vector<int>& ports, const std::string& body) {
  std::atomic<int> failed = 0;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ports[c % ports.size()]) + "/kr32/testresults.asp";
    clients.emplace_back([&, url] {
      CURL* handle = curl_easy_init();
      curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
      curl_easy_setopt(handle, CURLOPT_PROXY, "");
      curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      std::string answer;
      curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
      curl_easy_setopt(
          handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* text) {
            static_cast<std::string*>(text)->append(data, size * count);
            return size * count;
          });
      for (int i = 0; i < kEach; ++i) {
        answer.clear();
        long status = 0;
        if (curl_easy_perform(handle) != CURLE_OK ||
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            status != 200 || !answer.starts_with("OK ")) {
          ++failed;
        }
      }
      curl_easy_cleanup(handle);
    });
  }
  for (auto& client : clients) client.join();
  return failed == 0;
}

// One run: fresh data folder, a fresh index, the servers, then the posts (timed).
void Posts(benchmark::State& state, bool postgres, int instances) {
  velmora::testing::TempFolder folder;
  std::unique_ptr<velmora::testing::PostgresCluster> cluster;
  if (postgres) {
    std::string why;
    if (!velmora::testing::PostgresCluster::Available(why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    cluster = std::make_unique<velmora::testing::PostgresCluster>(folder.Path());
  }
  const std::string body = Body();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<ServerProgram>> servers;
    std::vector<int> ports;
    const std::string data = folder.Path() + "/data-" + std::to_string(state.iterations());
    if (cluster) {
      velmora::server::PostgresIndex(cluster->Address())
          .Execute("DROP TABLE IF EXISTS submissions, counters, svdata");
    }
    for (int i = 0; i < instances; ++i) {
      // All clients come from one address: the limits per address are opened as for a proxy.
      std::vector<std::string> flags = {"--data",
                                        data,
                                        "--speedtest-bytes",
                                        "10",
                                        "--connections-per-address",
                                        "200",
                                        "--heads-per-address",
                                        "200",
                                        "--address-bytes-per-hour",
                                        "100000000000"};
      if (cluster) {
        flags.insert(flags.end(),
                     {"--db", cluster->Address(), "--instance", "i" + std::to_string(i)});
      }
      const int port = LoopbackListener::FreePort();
      flags.insert(flags.begin(),
                   {VELMORA_SERVER, "--listen", "127.0.0.1:" + std::to_string(port)});
      servers.push_back(std::make_unique<ServerProgram>(flags, port));
      ports.push_back(port);
    }
    sync();
    state.ResumeTiming();
    if (!Post(ports, body)) state.SkipWithError("posts failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kClients * kEach);
}

void SqliteOne(benchmark::State& state) {
  Posts(state, false, 1);
}
void PostgresOne(benchmark::State& state) {
  Posts(state, true, 1);
}
void PostgresTwo(benchmark::State& state) {
  Posts(state, true, 2);
}

}  // namespace

BENCHMARK(SqliteOne)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PostgresOne)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PostgresTwo)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ratio = [&](const char* a, const char* b, const char* what) {
    const auto first = reporter.Time(a);
    const auto second = reporter.Time(b);
    if (first && second) std::printf("%s: %.2f\n", what, *second / *first);
  };
  std::printf("\n");
  ratio("PostgresOne/iterations:1/real_time", "SqliteOne/iterations:1/real_time",
        "posts per second, one instance on PostgreSQL / one on SQLite");
  ratio("PostgresTwo/iterations:1/real_time", "PostgresOne/iterations:1/real_time",
        "posts per second, two instances on PostgreSQL / one");
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
