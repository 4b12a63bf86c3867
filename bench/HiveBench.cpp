// Loading and saving a 20 MB hive in Wine's format: parsing and serialising in memory, and as
// the machine's hive files do it, read from disk and saved with a temporary file, fsync and
// rename (in $TMPDIR, else /tmp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/registry/Hive.h"
#include "platform/registry/HiveFile.h"

namespace {

constexpr size_t kHiveBytes = 20u << 20;
constexpr uint64_t kNow = 133500000000000000ull;

// A machine hive of the usual mix: class registrations with strings, services with numbers
// and binary data, some non-ASCII names and expandable strings.
const std::string& GeneratedHive() {
  static const std::string text = [] {
    std::mt19937 random(1);
    velmora::Hive hive("\\\\Machine", kNow);
    size_t estimate = 0;
    for (int key = 0; estimate < kHiveBytes; ++key) {
      char path[96];
      std::snprintf(path, sizeof path, "Software\\Classes\\CLSID\\{%08X-0000-4000-8000-%012d}",
                    static_cast<unsigned>(random()), key);
      velmora::HiveKey* node = &hive.Root();
      std::u16string name;
      for (const char* c = path;; ++c) {
        if (*c == '\\' || *c == '\0') {
          node = &node->Add(name);
          node->modified = kNow;
          name.clear();
          if (*c == '\0') break;
        } else {
          name += static_cast<char16_t>(*c);
        }
      }
      const std::u16string text = u"C:\\Program Files\\Velmora\\Kärnten\\component" +
                                  std::u16string(1, static_cast<char16_t>(u'a' + key % 26)) +
                                  u".dll";
      velmora::Bytes sz;
      for (const char16_t unit : text + u'\0') {
        sz += static_cast<char>(unit & 0xFF);
        sz += static_cast<char>(unit >> 8);
      }
      node->SetValue(u"", velmora::regType::Sz, sz);
      node->SetValue(u"ThreadingModel", velmora::regType::ExpandSz, sz);
      node->SetValue(u"Flags", velmora::regType::Dword, velmora::Bytes("\x01\x02\x03\x04", 4));
      velmora::Bytes binary(48, '\0');
      for (auto& byte : binary) byte = static_cast<char>(random());
      node->SetValue(u"Data", velmora::regType::Binary, binary);
      estimate += 446;
    }
    return hive.Serialize();
  }();
  return text;
}

void LoadHive(benchmark::State& state) {
  const std::string& text = GeneratedHive();
  for (auto _ : state) benchmark::DoNotOptimize(velmora::Hive::Parse(text, kNow));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(LoadHive)->Unit(benchmark::kMillisecond);

void SaveHive(benchmark::State& state) {
  const auto hive = velmora::Hive::Parse(GeneratedHive(), kNow);
  for (auto _ : state) benchmark::DoNotOptimize(hive->Serialize());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GeneratedHive().size()));
}
BENCHMARK(SaveHive)->Unit(benchmark::kMillisecond);

// A folder with the generated hive as a file, removed at the end of the run.
class HiveFolder {
 public:
  HiveFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-bench-hive-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    std::ofstream(Hive(), std::ios::binary) << GeneratedHive();
  }
  ~HiveFolder() { std::filesystem::remove_all(folder_); }
  std::string Hive() const { return folder_ + "/system.reg"; }
  std::string Lock() const { return folder_ + "/.lock"; }

 private:
  std::string folder_;
};

void LoadHiveFile(benchmark::State& state) {
  const HiveFolder folder;
  for (auto _ : state) {
    velmora::HiveFile file(folder.Hive(), "\\\\Machine", folder.Lock());
    if (file.LoadError() != 0) state.SkipWithError("the hive does not load");
    benchmark::DoNotOptimize(&file.Current());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GeneratedHive().size()));
}
BENCHMARK(LoadHiveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One value changed and the whole hive saved, as every registry write does.
void SaveHiveFile(benchmark::State& state) {
  const HiveFolder folder;
  velmora::HiveFile file(folder.Hive(), "\\\\Machine", folder.Lock());
  if (file.LoadError() != 0) state.SkipWithError("the hive does not load");
  uint32_t round = 0;
  for (auto _ : state) {
    const int32_t error = file.Modify([&round](velmora::Hive& hive) {
      velmora::Bytes dword(4, '\0');
      dword[0] = static_cast<char>(++round);
      hive.Root().Add(u"Software").SetValue(u"Round", velmora::regType::Dword, dword);
      return 0;
    });
    if (error != 0) state.SkipWithError("the hive was not saved");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GeneratedHive().size()));
}
BENCHMARK(SaveHiveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
