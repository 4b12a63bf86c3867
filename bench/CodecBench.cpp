// Codec throughput next to its peers: OpenSSL's Base64 and memcpy of the same bytes, each peer
// writing into a buffer made before the runs. After the runs, prints the ratios the encoder
// and the decoder are held to (encode at most 3.5 times memcpy's time, decode at most 1.2 times
// OpenSSL's, at 1 MiB).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "TimesReporter.h"
#include "codec/vlmCodeBase64.h"
#include "codec/vlmCodeHex.h"
#include "codec/vlmCompZlib.h"
#include "codec/vlmHashMD5API.h"
#include "platform/linux/LinuxProcess.h"

namespace {

using velmora::Bytes;

// Builds each size's bytes once, from the fixed seed 42, so every case and every run sees the same
// input. The returned reference stays valid because std::map never moves its elements when more
// sizes are added.
const Bytes& Data(int64_t size) {
  static std::map<int64_t, Bytes> cache;
  auto& data = cache[size];
  if (data.empty()) {
    std::mt19937 random(42);
    data.resize(static_cast<size_t>(size));
    // Half random, half text-like, so zlib has something to find.
    for (size_t i = 0; i < data.size(); ++i) {
      // Odd positions take a whole random byte, and even positions one of the eight letters a to
      // h.
      data[i] = static_cast<char>(i % 2 ? random() : 'a' + random() % 8);
    }
  }
  return data;
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  // The arguments 1024, 1048576 and 67108864 become the suffixes of the case names that
  // PrintRatios looks up.
  benchmark->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
}

void Base64Encode(benchmark::State& state) {
  velmora::vlmCodeBase64 base64;
  const Bytes& data = Data(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(base64.EnCodeB2S(data));
  // Bytes are counted on the raw input in every case, so the rates of the encoders, decoders and
  // memcpy compare directly.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Base64Encode)->Apply(Sizes);

void OpenSslEncodeBlock(benchmark::State& state) {
  const Bytes& data = Data(state.range(0));
  // Four characters for each started group of three bytes, plus one for the terminating NUL that
  // EVP_EncodeBlock writes. For 1024 bytes this is 4 * 342 + 1 = 1369.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  for (auto _ : state) {
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    // The result is never read, so these keep the writes into out from being optimised away.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenSslEncodeBlock)->Apply(Sizes);

// Into a buffer that is ready before the runs: the copy alone.
void Memcpy(benchmark::State& state) {
  const Bytes& data = Data(state.range(0));
  std::string out(data.size(), '\0');
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Memcpy)->Apply(Sizes);

void Base64Decode(benchmark::State& state) {
  velmora::vlmCodeBase64 base64;
  // The text is encoded once before the loop, so only decoding is timed.
  const std::string text = base64.EnCodeB2S(Data(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(base64.DeCodeS2B(text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Base64Decode)->Apply(Sizes);

void OpenSslDecodeBlock(benchmark::State& state) {
  std::string text(4 * ((state.range(0) + 2) / 3) + 1, '\0');
  const Bytes& data = Data(state.range(0));
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                  reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
  // Drops the NUL slot, so the decoder is given only Base64 characters.
  text.pop_back();
  // Three bytes for every four characters. For 1024 input bytes, 1368 characters give 1026 bytes.
  Bytes out(text.size() / 4 * 3, '\0');
  for (auto _ : state) {
    EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenSslDecodeBlock)->Apply(Sizes);

void HexEncode(benchmark::State& state) {
  velmora::vlmCodeHex hex;
  const Bytes& data = Data(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hex.EnCodeB2S(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HexEncode)->Apply(Sizes);

void Md5(benchmark::State& state) {
  velmora::vlmHashMD5API md5;
  const Bytes& data = Data(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(md5.HashBA(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Md5)->Apply(Sizes);

void ZlibCompress(benchmark::State& state) {
  velmora::vlmCompZlib zlib;
  const Bytes& data = Data(state.range(0));
  for (auto _ : state) {
    // Each pass copies the input, so every compression starts from the same bytes, and the copy's
    // time is part of the measured time.
    Bytes packed = data;
    zlib.CompressBA(packed, 0);
    benchmark::DoNotOptimize(packed);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ZlibCompress)->Apply(Sizes);

void ZlibDecompress(benchmark::State& state) {
  velmora::vlmCompZlib zlib;
  Bytes packed = Data(state.range(0));
  // Compressed once before the loop, so each pass decompresses a fresh copy of the same packed
  // bytes.
  zlib.CompressBA(packed, 0);
  for (auto _ : state) {
    Bytes data = packed;
    zlib.DeCompressBA(data);
    benchmark::DoNotOptimize(data);
  }
  // The rate counts the uncompressed size, as in ZlibCompress.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ZlibDecompress)->Apply(Sizes);

void PrintRatio(const TimesReporter& times, const std::string& ours, const std::string& peer,
                const std::string& size) {
  // A case that was filtered out or did not run has no time, and its ratio is then skipped.
  const auto a = times.Time(ours + "/" + size);
  const auto b = times.Time(peer + "/" + size);
  if (!a || !b) return;
  std::printf("  %-14s / %-20s %9s bytes: %6.2f\n", ours.c_str(), peer.c_str(), size.c_str(),
              *a / *b);
}

void PrintRatios(const TimesReporter& times) {
  std::printf("\nRatios (time of ours / time of the peer; below 1 means faster):\n");
  // These strings must match the Arg values in Sizes, or no ratio is found.
  for (const char* size : {"1024", "1048576", "67108864"}) {
    PrintRatio(times, "Base64Encode", "OpenSslEncodeBlock", size);
    PrintRatio(times, "Base64Encode", "Memcpy", size);
    PrintRatio(times, "Base64Decode", "OpenSslDecodeBlock", size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  velmora::LinuxProcess::InstallForThisProgram();
  benchmark::Initialize(&argc, argv);
  TimesReporter reporter;
  // The reporter collects the times during the runs, so the ratios can only be printed after every
  // case has finished.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
