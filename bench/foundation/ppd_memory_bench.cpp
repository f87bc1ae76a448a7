// The most heap a parse holds at once, side by side with libcups'
// ppdOpenFile on the same file: a PPD of 1,000,000 distinct constraint lines,
// and (for information) the largest Debian PPD with the maker's flags added.
// And, against the size of the file, the heap a parse of 1,000,000 faulty
// lines holds (libcups refuses such a file at its first NUL byte).
#include <benchmark/benchmark.h>

#include <string>

#include "../support/figure.h"
#include "../support/heap_counter.h"
#include "ppd_inputs.h"
#include "ppd_parsers.h"

namespace {

// The peak of the heap while fn runs, above what was held before.
template <typename Fn>
double PeakBytes(Fn&& fn) {
  size_t before = vekbench::HeapInUse();
  vekbench::ResetHeapPeak();
  if (!fn()) return -1;
  return double(vekbench::HeapPeak() - before);
}

bool ParseWithVEKPPD(const std::string& path) { return vekbench::ParseWithVEKPPD(vekbench::URL(path).ref); }

void PeakSideBySide(benchmark::State& state, const std::string& path, vekbench::Target target) {
  if (!vekbench::HeapCounted()) {
    state.SkipWithError("the heap is not counted in a sanitized build");
    return;
  }
  if (path.empty()) {
    state.SkipWithError("no PPD corpus: build the ppd_corpus target (hp-ppd and openprinting-ppds)");
    return;
  }
  double ours = 0, cups = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double a, b;
    if (oursFirst) {
      a = PeakBytes([&] { return ParseWithVEKPPD(path); });
      b = PeakBytes([&] { return vekbench::ParseWithCups(path); });
    } else {
      b = PeakBytes([&] { return vekbench::ParseWithCups(path); });
      a = PeakBytes([&] { return ParseWithVEKPPD(path); });
    }
    oursFirst = !oursFirst;
    if (a < 0 || b < 0) {
      state.SkipWithError("a parser refused the file");
      return;
    }
    ours = a;
    cups = b;
  }
  state.counters["first_mb"] = ours / 1e6;
  state.counters["second_mb"] = cups / 1e6;
  vekbench::SetFigure(state, cups > 0 ? ours / cups : 0, target);
}

// The peak heap of a parse as a share of the file's size.
void PeakPerFileByte(benchmark::State& state, const std::string& path, size_t fileBytes, vekbench::Target target) {
  if (!vekbench::HeapCounted()) {
    state.SkipWithError("the heap is not counted in a sanitized build");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    peak = PeakBytes([&] { return ParseWithVEKPPD(path); });
    if (peak < 0) {
      state.SkipWithError("the parser refused the file");
      return;
    }
  }
  state.counters["peak_mb"] = peak / 1e6;
  state.counters["file_mb"] = double(fileBytes) / 1e6;
  vekbench::SetFigure(state, peak / double(fileBytes), target);
}

const bool kRegistered = [] {
  vekbench::Figure("ppd_constraints_1m_memory",
                   [](benchmark::State& s) {
                     static const std::string path =
                         vekbench::WriteTemporary("constraints.ppd", vekbench::ConstraintsPPD(1000000));
                     PeakSideBySide(s, path, vekbench::AtMost(2));
                   })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("ppd_nul_lines_1m_memory",
                   [](benchmark::State& s) {
                     static const std::string text = vekbench::NulLinesPPD(1000000);
                     static const std::string path = vekbench::WriteTemporary("nul-lines.ppd", text);
                     PeakPerFileByte(s, path, text.size(), vekbench::AtMost(1));
                   })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("ppd_parse_memory_largest",
                   [](benchmark::State& s) { PeakSideBySide(s, vekbench::Inputs().largest, vekbench::Info()); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
