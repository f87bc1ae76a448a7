// The figures of the performance table. A figure is a Google Benchmark
// registered under a name beginning "figure/" whose every repetition sets
// three counters: "ratio" (the figure itself), "target" and "bound" (1: the
// ratio must not exceed the target; -1: it must not fall below it; 0: an
// information row without target). scripts/bench runs every bench program's
// figures with five repetitions and prints the median of each, one line per
// figure; anything else a program registers is left to people who run it by
// hand.
//
// Adding a row: register a function with Figure() (or a benchmark named
// "figure/<name>", the name without further slashes) that ends with
// SetFigure(); TimeRatio() does the usual side-by-side timing.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace vekbench {

enum class Bound { kAtMost = 1, kAtLeast = -1, kInfo = 0 };

struct Target {
  Bound bound;
  double value;
};
inline Target AtMost(double value) { return {Bound::kAtMost, value}; }
inline Target AtLeast(double value) { return {Bound::kAtLeast, value}; }
inline Target Info() { return {Bound::kInfo, 0}; }

inline void SetFigure(benchmark::State& state, double ratio, Target target) {
  state.counters["ratio"] = ratio;
  state.counters["target"] = target.value;
  state.counters["bound"] = double(int(target.bound));
}

// Registers fn as the figure name; the caller adds iterations, repetitions
// and the time it uses.
inline benchmark::internal::Benchmark* Figure(const std::string& name,
                                              std::function<void(benchmark::State&)> fn) {
  return benchmark::RegisterBenchmark(("figure/" + name).c_str(),
                                      [fn = std::move(fn)](benchmark::State& state) { fn(state); });
}

// Seconds that one call of fn takes; negative when fn returns false.
template <typename Fn>
double Seconds(Fn&& fn) {
  auto start = std::chrono::steady_clock::now();
  bool ok = fn();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok ? seconds : -1;
}

// The seconds of one call each of first and second, in that order or the
// other; a negative time for one that failed.
template <typename First, typename Second>
std::pair<double, double> TimeBoth(First&& first, Second&& second, bool firstGoesFirst) {
  double x, y;
  if (firstGoesFirst) {
    x = Seconds(first);
    y = Seconds(second);
  } else {
    y = Seconds(second);
    x = Seconds(first);
  }
  return {x, y};
}

// Times first and second once each per iteration, taking turns at going
// first, and sets the figure time(first) / time(second) over all the
// iterations. Each returns false when it fails; the benchmark then stops
// with failure as its error. Register it with UseManualTime().
template <typename First, typename Second>
void TimeRatio(benchmark::State& state, First&& first, Second&& second, Target target,
               const char* failure) {
  double a = 0, b = 0;
  bool firstGoesFirst = true;
  for (auto _ : state) {
    auto [x, y] = TimeBoth(first, second, firstGoesFirst);
    firstGoesFirst = !firstGoesFirst;
    if (x < 0 || y < 0) {
      state.SkipWithError(failure);
      return;
    }
    a += x;
    b += y;
    state.SetIterationTime(x + y);
  }
  state.counters["first_ms"] = 1000 * a / double(state.iterations());
  state.counters["second_ms"] = 1000 * b / double(state.iterations());
  SetFigure(state, b > 0 ? a / b : 0, target);
}

}  // namespace vekbench
