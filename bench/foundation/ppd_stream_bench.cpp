// Reading a 2 MB PPD line by line through the chunked file stream, next to
// the physical floor: reading the same file and splitting it at line feeds
// with memchr.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/corefoundation.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "../../tests/support/temp_directory.h"

namespace {

constexpr size_t kFileSize = 2 * 1024 * 1024;

// A PPD-shaped file: option blocks of short keyword lines and quoted
// PostScript, as the maker's PPDs have them.
class LargePPD {
 public:
  LargePPD() {
    if (dir_.path().empty()) std::abort();
    path_ = dir_.path() + "/large.ppd";
    std::string text = "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n";
    for (int option = 0; text.size() < kFileSize; ++option) {
      std::string name = "Option" + std::to_string(option);
      text += "*%VEKFlags: Show|PopUp\n*OpenUI *" + name + "/Option " + std::to_string(option) +
              ": PickOne\n*Default" + name + ": Value0\n";
      for (int value = 0; value < 4; ++value) {
        text += "*" + name + " Value" + std::to_string(value) + "/Setting " + std::to_string(value) +
                ": \"<< /" + name + " " + std::to_string(value) + " >> setpagedevice\"\n";
      }
      text += "*CloseUI: *" + name + "\n\n";
    }
    std::ofstream(path_, std::ios::binary) << text;
    size_ = text.size();
  }
  const std::string& path() const { return path_; }
  size_t size() const { return size_; }

  std::unique_ptr<PPDFile> Open() const {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path_.c_str()), CFIndex(path_.size()), false);
    auto file = std::make_unique<PPDFile>(url);
    CFRelease(url);
    return file;
  }

 private:
  TempDirectory dir_{"ppd_stream_bench"};
  std::string path_;
  size_t size_ = 0;
};

const LargePPD& File() {
  static LargePPD file;
  return file;
}

void BM_PPDFileStreamLines(benchmark::State& state) {
  const LargePPD& ppd = File();
  size_t lines = 0;
  for (auto _ : state) {
    auto file = ppd.Open();
    PPDFileStream stream(file.get(), true);
    char buffer[256];
    while (stream.GetLine(buffer) || !stream.EndOfFile()) ++lines;
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ppd.size()));
  state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PPDFileStreamLines)->Unit(benchmark::kMillisecond);

void BM_MemchrLinesFloor(benchmark::State& state) {
  const LargePPD& ppd = File();
  std::vector<char> bytes(ppd.size());
  size_t lines = 0;
  for (auto _ : state) {
    int fd = open(ppd.path().c_str(), O_RDONLY);
    ssize_t got = read(fd, bytes.data(), bytes.size());
    close(fd);
    const char* p = bytes.data();
    const char* end = p + (got > 0 ? got : 0);
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
      p = lf ? lf + 1 : end;
      ++lines;
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ppd.size()));
  state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MemchrLinesFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
