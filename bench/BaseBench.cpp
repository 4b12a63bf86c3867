/*
 * Times two base helpers on fixed inputs: splitting a command line with quoted parameters into
 * parameters, and filling a text template from its arguments.
 */
#include <benchmark/benchmark.h>

#include "base/modSPrintF.h"
#include "base/vlmCommandLine.h"

namespace {

void TokenizeCommand(benchmark::State& state) {
  velmora::vlmCommandLine line;
  for (auto _ : state) {
    // INIT runs again on the same object in every pass, and ParameterMax's result goes to
    // DoNotOptimize so the parse is not dropped.
    line.INIT(R"(HTTP /"http://velmora.example/kr32/post.asp?a=1" /"code = 200" -quiet 0)");
    benchmark::DoNotOptimize(line.ParameterMax());
  }
}
BENCHMARK(TokenizeCommand);

void FillTemplate(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::modSPrintF::mmSPrintF(
        "ERROR #[*] while resolving Link: [*] ([1:0.00] s)", 53, "C:\\Velmora\\sv.lnk"));
  }
}
BENCHMARK(FillTemplate);

}  // namespace
