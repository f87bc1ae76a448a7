// Reading XML property lists: one holding 1 MiB of text in a <string> and one
// holding 1 MiB of bytes in a <data> (base64 on lines of its own, as written).
// The figure is the <data> list's reading time over the <string> list's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "../support/figure.h"
#include "platform/corefoundation.h"

namespace {

constexpr size_t kBytes = 1 << 20;

struct Lists {
  CFDataRef string = nullptr;
  CFDataRef data = nullptr;
};

const Lists& Inputs() {
  static const Lists lists = [] {
    Lists out;
    std::string text(kBytes, ' ');
    for (size_t i = 0; i < kBytes; ++i) text[i] = char('a' + i * 7 % 26);
    CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    std::string bytes(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i) bytes[i] = char(i * 2654435761u >> 13);
    CFDataRef d = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(kBytes));
    out.string = CFPropertyListCreateData(nullptr, s, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    out.data = CFPropertyListCreateData(nullptr, d, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
    CFRelease(s);
    CFRelease(d);
    if (!out.string || !out.data) std::abort();
    return out;
  }();
  return lists;
}

// Reads the list and checks that its root is of the expected type.
bool Read(CFDataRef list, CFTypeID type) {
  CFPropertyListRef root = CFPropertyListCreateWithData(nullptr, list, kCFPropertyListImmutable, nullptr, nullptr);
  bool ok = root && CFGetTypeID(root) == type;
  if (root) CFRelease(root);
  return ok;
}

void BM_ReadStringList(benchmark::State& state) {
  for (auto _ : state)
    if (!Read(Inputs().string, CFStringGetTypeID())) std::abort();
}
BENCHMARK(BM_ReadStringList)->Unit(benchmark::kMillisecond);

void BM_ReadDataList(benchmark::State& state) {
  for (auto _ : state)
    if (!Read(Inputs().data, CFDataGetTypeID())) std::abort();
}
BENCHMARK(BM_ReadDataList)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
  vekbench::Figure("plist_data_vs_string",
                   [](benchmark::State& s) {
                     vekbench::TimeRatio(
                         s, [] { return Read(Inputs().data, CFDataGetTypeID()); },
                         [] { return Read(Inputs().string, CFStringGetTypeID()); }, vekbench::AtMost(2),
                         "a list does not read back");
                   })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
