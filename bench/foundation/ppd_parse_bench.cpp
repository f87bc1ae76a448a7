// The PPD parser side by side with libcups' ppdOpenFile on the same files,
// each run taking turns at going first: the largest Debian PPD, the whole
// corpus and a 10 KB PPD (all with the maker's flags added), synthetic PPDs
// of 10 to 100,000 options, roll-downs holding one option each, and
// group-name/parent pairs, and one of 1,000,000 distinct constraint lines.
// Both sides include releasing what they built. Then, for the parser alone,
// how its time grows with files of one shape of line repeated (malformed
// ones among them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/figure.h"
#include "ppd_inputs.h"
#include "ppd_parsers.h"

namespace {

using vekbench::AtMost;
using vekbench::Figure;
using vekbench::ParseWithCups;
using vekbench::ParseWithVEKPPD;
using vekbench::Seconds;
using vekbench::SetFigure;
using vekbench::URL;

// The two parsers on one file.
void SideBySide(benchmark::State& state, const std::string& path, vekbench::Target target) {
  if (path.empty()) {
    state.SkipWithError("no PPD corpus: build the ppd_corpus target (hp-ppd and openprinting-ppds)");
    return;
  }
  URL url(path);
  vekbench::TimeRatio(
      state, [&] { return ParseWithVEKPPD(url.ref); }, [&] { return ParseWithCups(path); }, target,
      "a parser refused the file");
}

// The whole corpus once per iteration, the parsers taking turns per file.
// Files that are no valid PPD of version 4.3 are parsed all the same.
void Corpus(benchmark::State& state) {
  const auto& files = vekbench::Inputs().corpus;
  if (files.empty()) {
    state.SkipWithError("no PPD corpus: build the ppd_corpus target (hp-ppd and openprinting-ppds)");
    return;
  }
  double ours = 0, cups = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double iteration = 0;
    for (const std::string& path : files) {
      URL url(path);
      auto [x, y] = vekbench::TimeBoth([&] { return ParseWithVEKPPD(url.ref, false); },
                                       [&] { return ParseWithCups(path) || true; }, oursFirst);
      oursFirst = !oursFirst;
      ours += x;
      cups += y;
      iteration += x + y;
    }
    state.SetIterationTime(iteration);
  }
  state.counters["files"] = double(files.size());
  state.counters["first_ms"] = 1000 * ours / double(state.iterations());
  state.counters["second_ms"] = 1000 * cups / double(state.iterations());
  SetFigure(state, cups > 0 ? ours / cups : 0, AtMost(0.75));
}

// A synthetic PPD of each family and size, written once.
const std::string& Synthetic(const std::string& family, int n) {
  static std::map<std::string, std::string> paths;
  std::string name = family + "-" + std::to_string(n) + ".ppd";
  auto found = paths.find(name);
  if (found != paths.end()) return found->second;
  std::string text = family == "options"  ? vekbench::OptionsPPD(n)
                     : family == "groups" ? vekbench::GroupsPPD(n)
                     : family == "parents" ? vekbench::ParentsPPD(n)
                                           : vekbench::ConstraintsPPD(n);
  return paths[name] = vekbench::WriteTemporary(name, text);
}

// The median of runs timings of parse(url); negative when a parse fails.
template <typename Parse>
double MedianSeconds(int runs, Parse parse) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Seconds(parse));
  if (*std::min_element(times.begin(), times.end()) < 0) return -1;
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[size_t(runs / 2)];
}

// Time per element of the large file over time per element of the small
// one: 1 for a parse that is linear in the elements. The small one is parsed
// first, once untimed to warm the process up: parsed right after the large
// one it would pay for sorting the large one's freed memory back into the
// allocator. Its time is the median of several parses: one parse of a few
// milliseconds moves with every preemption. The large one is warmed the same
// way before it is timed: as the process's first parse of its size it paid
// for the kernel's first touch of tens of megabytes (tens of thousands of
// page faults) that the warm small parse does not, so the figure depended on
// whether earlier figures had left that memory to the process. Its time is
// the median of largeRuns parses.
void PerElement(benchmark::State& state, const std::string& small, int smallCount, const std::string& large,
                int largeCount, int largeRuns, vekbench::Target target) {
  URL smallURL(small), largeURL(large);
  double smallTime = 0, largeTime = 0;
  for (auto _ : state) {
    ParseWithVEKPPD(smallURL.ref);
    double b = MedianSeconds(9, [&] { return ParseWithVEKPPD(smallURL.ref); });
    ParseWithVEKPPD(largeURL.ref);
    double a = MedianSeconds(largeRuns, [&] { return ParseWithVEKPPD(largeURL.ref); });
    if (a < 0 || b < 0) {
      state.SkipWithError("a synthetic PPD does not parse");
      return;
    }
    largeTime += a;
    smallTime += b;
    state.SetIterationTime(a + b);
  }
  SetFigure(state, smallTime > 0 ? (largeTime / largeCount) / (smallTime / smallCount) : 0, target);
}

// Time per element at 100,000 over time per element at 1,000.
void Linearity(benchmark::State& state, const std::string& family) {
  PerElement(state, Synthetic(family, 1000), 1000, Synthetic(family, 100000), 100000, 1, AtMost(2));
}

// The repetitions of a shape of lines in the smaller file of its growth
// figure; the larger holds four times as many.
constexpr int kGrowthRepetitions = 25000;

// A file of n repetitions of the shape, written once.
const std::string& ShapeFile(const vekbench::PPDShape& shape, int n) {
  static std::map<std::string, std::string> paths;
  std::string name = std::string(shape.name) + "-" + std::to_string(n) + ".ppd";
  auto found = paths.find(name);
  if (found != paths.end()) return found->second;
  return paths[name] = vekbench::WriteTemporary(name, vekbench::ShapePPD(shape, n));
}

// Time at four times the repetitions over time at kGrowthRepetitions,
// divided by 4: 1 for a parse that is linear in the file. The shapes are
// files a parse must not take the square of their length for: malformed and
// repeated lines of the standard keywords and of the maker's. Each is a
// valid PPD, so a file that failed the header test would stop the figure.
// The larger parses take tens of milliseconds: their median is taken too.
// A shape whose model fills tens of megabytes reads 1.1 to 1.4, its larger
// parse missing the caches more; a parse that takes the square of the
// file's length reads 4.
void Growth(benchmark::State& state, const vekbench::PPDShape& shape) {
  const int n = kGrowthRepetitions;
  PerElement(state, ShapeFile(shape, n), n, ShapeFile(shape, 4 * n), 4 * n, 5, AtMost(2));
}

const bool kRegistered = [] {
  // The inputs are made when a figure first needs them.
  Figure("ppd_parse_largest",
         [](benchmark::State& s) { SideBySide(s, vekbench::Inputs().largest, AtMost(0.75)); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  Figure("ppd_parse_corpus", Corpus)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
  Figure("ppd_parse_10kb", [](benchmark::State& s) { SideBySide(s, vekbench::Inputs().tenKB, AtMost(1)); })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  for (const char* family : {"options", "groups", "parents"}) {
    for (int n : {10, 100, 1000, 10000, 100000}) {
      auto* b = Figure("ppd_scale_" + std::string(family) + "_" + std::to_string(n),
                       [family, n](benchmark::State& s) { SideBySide(s, Synthetic(family, n), AtMost(1)); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
      // One parse of each per repetition at 100,000, the figure being their
      // median as at the smaller sizes. libcups alone takes over a minute
      // over 100,000 options or groups, so those two rows are timed once.
      if (n == 100000) b->Iterations(1);
      if (n == 100000 && std::string(family) != "parents") b->Repetitions(1);
    }
    Figure("ppd_linear_" + std::string(family), [family](benchmark::State& s) { Linearity(s, family); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  for (const vekbench::PPDShape& shape : vekbench::PPDShapes()) {
    Figure("ppd_growth_" + std::string(shape.name), [&shape](benchmark::State& s) { Growth(s, shape); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  Figure("ppd_constraints_1m_time",
         [](benchmark::State& s) { SideBySide(s, Synthetic("constraints", 1000000), AtMost(1)); })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
