// Hostile property lists against their size: elements nested without end,
// and a start tag with a great many attributes after as many elements (also
// in UTF-16 and UCS-4 declared as a one-byte encoding), each at two sizes
// four times apart. The reader must refuse them in time and memory that grow no
// faster than the file: each growth figure is the ratio of the larger
// file's time (or peak heap) to the smaller's, over the ratio of their
// sizes, so 1 is linear growth. And the peak heap of a nested file over its
// size, also where the nesting follows the document's first error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../support/figure.h"
#include "../support/heap_counter.h"
#include "platform/corefoundation.h"

namespace {

CFDataRef DataOf(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

std::string Nested(int levels, const std::string& before = "") {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + before;
  for (int i = 0; i < levels; ++i) text += "<array>";
  return text;
}

// As many strings, then one more whose start tag carries as many
// attributes: what comes before is read as before, the tag adds nothing.
std::string Attributes(int count) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
  for (int i = 0; i < count; ++i) text += "<string>x</string>";
  text += "<string";
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text + ">x</string></array></plist>";
}

// The attribute-heavy list in UTF-16 or UCS-4 (little- or big-endian, no
// byte-order mark), its declaration naming a one-byte encoding.
std::string Widened(const std::string& text, size_t unit, bool bigEndian) {
  std::string declared = text;
  declared.replace(declared.find("UTF-8"), 5, "ISO-8859-1");
  std::string out(declared.size() * unit, '\0');
  for (size_t i = 0; i < declared.size(); ++i) out[i * unit + (bigEndian ? unit - 1 : 0)] = declared[i];
  return out;
}

// The same shape at two sizes.
struct Pair {
  CFDataRef small;
  CFDataRef large;
  double SizeRatio() const { return double(CFDataGetLength(large)) / double(CFDataGetLength(small)); }
};

const Pair& NestedLists() {
  static const Pair pair{DataOf(Nested(250000)), DataOf(Nested(1000000))};
  return pair;
}

const Pair& AttributeLists() {
  static const Pair pair{DataOf(Attributes(100000)), DataOf(Attributes(400000))};
  return pair;
}

const Pair& UTF16AttributeLists() {
  static const Pair pair{DataOf(Widened(Attributes(100000), 2, false)), DataOf(Widened(Attributes(400000), 2, false))};
  return pair;
}

const Pair& UCS4AttributeLists() {
  static const Pair pair{DataOf(Widened(Attributes(100000), 4, true)), DataOf(Widened(Attributes(400000), 4, true))};
  return pair;
}

// True when the list is refused, as every list here must be.
bool Refused(CFDataRef list) {
  CFPropertyListRef root = CFPropertyListCreateWithData(nullptr, list, kCFPropertyListImmutable, nullptr, nullptr);
  if (!root) return true;
  CFRelease(root);
  return false;
}

// The peak of the heap while the list is read, above what was held before.
double PeakBytes(CFDataRef list) {
  const size_t before = vekbench::HeapInUse();
  vekbench::ResetHeapPeak();
  if (!Refused(list)) return -1;
  return double(vekbench::HeapPeak() - before);
}

// The larger list's reading time over the smaller's, per unit of size.
void TimeGrowth(benchmark::State& state, const Pair& lists, vekbench::Target target) {
  vekbench::TimeRatio(
      state, [&] { return Refused(lists.large); }, [&] { return Refused(lists.small); }, target,
      "a hostile list was read");
  auto ratio = state.counters.find("ratio");
  if (ratio != state.counters.end()) ratio->second = double(ratio->second) / lists.SizeRatio();
}

bool HeapCounted(benchmark::State& state) {
  if (!vekbench::HeapCounted()) state.SkipWithError("the heap is not counted in a sanitized build");
  return vekbench::HeapCounted();
}

void MemoryGrowth(benchmark::State& state, const Pair& lists, vekbench::Target target) {
  if (!HeapCounted(state)) return;
  double large = 0, small = 0;
  for (auto _ : state) {
    large = PeakBytes(lists.large);
    small = PeakBytes(lists.small);
    if (large < 0 || small < 0) {
      state.SkipWithError("a hostile list was read");
      return;
    }
  }
  state.counters["large_kb"] = large / 1e3;
  state.counters["small_kb"] = small / 1e3;
  vekbench::SetFigure(state, small > 0 ? large / small / lists.SizeRatio() : 0, target);
}

// The larger of the two peaks over the file's size.
void NestedPeakPerByte(benchmark::State& state, vekbench::Target target) {
  if (!HeapCounted(state)) return;
  static const CFDataRef afterError = DataOf(Nested(1000000, "<integer>1</integr>"));
  const CFDataRef plain = NestedLists().large;
  double worst = 0;
  for (auto _ : state) {
    const double a = PeakBytes(plain), b = PeakBytes(afterError);
    if (a < 0 || b < 0) {
      state.SkipWithError("a hostile list was read");
      return;
    }
    worst = std::max(a / double(CFDataGetLength(plain)), b / double(CFDataGetLength(afterError)));
  }
  state.counters["file_mb"] = double(CFDataGetLength(plain)) / 1e6;
  vekbench::SetFigure(state, worst, target);
}

const bool kRegistered = [] {
  vekbench::Figure("plist_nested_time_growth",
                   [](benchmark::State& s) { TimeGrowth(s, NestedLists(), vekbench::AtMost(1.5)); })
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_attributes_time_growth",
                   [](benchmark::State& s) { TimeGrowth(s, AttributeLists(), vekbench::AtMost(1.5)); })
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_utf16_attributes_time_growth",
                   [](benchmark::State& s) { TimeGrowth(s, UTF16AttributeLists(), vekbench::AtMost(1.5)); })
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_ucs4_attributes_time_growth",
                   [](benchmark::State& s) { TimeGrowth(s, UCS4AttributeLists(), vekbench::AtMost(1.5)); })
      ->UseManualTime()
      ->Iterations(6)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_nested_memory_growth",
                   [](benchmark::State& s) { MemoryGrowth(s, NestedLists(), vekbench::AtMost(1.5)); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_attributes_memory_growth",
                   [](benchmark::State& s) { MemoryGrowth(s, AttributeLists(), vekbench::AtMost(1.5)); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("plist_nested_memory_per_byte",
                   [](benchmark::State& s) { NestedPeakPerByte(s, vekbench::AtMost(0.5)); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
