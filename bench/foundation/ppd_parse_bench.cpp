// Parsing a large real PPD (the largest of Debian's hp-ppd and
// openprinting-ppds, with a *%VEKFlags line before every *OpenUI so that
// every option block is read as a control), side by side with libcups
// reading the same file. BM_ParseRatio reports the parser's time over
// libcups' ("ratio"; the target is at most 1).
#include <benchmark/benchmark.h>

// libcups' PPD reader is the yardstick; its deprecation is about printing
// through PPDs, not reading them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <chrono>
#include <string>

#include "platform/corefoundation.h"
#include "ppd/VEKPPD.h"

namespace {

const std::string kInput = std::string(VEK_BINARY_DIR) + "/bench/ppd-bench.ppd";

double ParseWithVEKPPD(CFURLRef url) {
  auto start = std::chrono::steady_clock::now();
  auto* doc = new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr);
  bool valid = doc->IsValidPPD();
  doc->Release();
  if (!valid) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ParseWithCups() {
  auto start = std::chrono::steady_clock::now();
  ppd_file_t* ppd = ppdOpenFile(kInput.c_str());
  if (!ppd) return -1;
  ppdClose(ppd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Input {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(kInput.c_str()), CFIndex(kInput.size()), false);
  ~Input() { CFRelease(url); }
};

void BM_VEKPPD(benchmark::State& state) {
  Input input;
  for (auto _ : state) {
    double seconds = ParseWithVEKPPD(input.url);
    if (seconds < 0) {
      state.SkipWithError("the benchmark PPD does not parse");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_VEKPPD)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CupsPPDOpenFile(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = ParseWithCups();
    if (seconds < 0) {
      state.SkipWithError("libcups does not open the benchmark PPD");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_CupsPPDOpenFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both in each iteration, in turn; the ratio of their sums.
void BM_ParseRatio(benchmark::State& state) {
  Input input;
  double ours = 0, cups = 0;
  for (auto _ : state) {
    double a = ParseWithVEKPPD(input.url);
    double b = ParseWithCups();
    if (a < 0 || b < 0) {
      state.SkipWithError("the benchmark PPD does not parse");
      return;
    }
    ours += a;
    cups += b;
    state.SetIterationTime(a + b);
  }
  state.counters["vekppd_ms"] = 1000 * ours / double(state.iterations());
  state.counters["cups_ms"] = 1000 * cups / double(state.iterations());
  state.counters["ratio"] = cups > 0 ? ours / cups : 0;
}
BENCHMARK(BM_ParseRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
