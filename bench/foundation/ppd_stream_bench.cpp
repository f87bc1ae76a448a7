// Reading a 2 MB PPD line by line through the chunked file stream, next to
// its floor: reading the same file in the same 10,000-byte blocks and
// splitting them at line feeds with memchr. The figure is the floor's time
// over the stream's; the floor over a split of the whole file read at once
// stays as information.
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

#include "../support/figure.h"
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

// Lines read through the file stream; false when none could be.
size_t StreamLines(const LargePPD& ppd) {
  auto file = ppd.Open();
  PPDFileStream stream(file.get(), true);
  char buffer[256];
  size_t lines = 0;
  while (stream.GetLine(buffer) || !stream.EndOfFile()) ++lines;
  benchmark::DoNotOptimize(buffer);
  return lines;
}

// Lines split with memchr from the file read in blocks of the stream's size;
// a line cut at a block's end is carried to the next block.
size_t BlockLines(const LargePPD& ppd) {
  static std::vector<char> block(PPDFileStream::kChunkSize);
  int fd = open(ppd.path().c_str(), O_RDONLY);
  if (fd < 0) return 0;
  size_t lines = 0, kept = 0;
  for (;;) {
    ssize_t got = read(fd, block.data() + kept, block.size() - kept);
    if (got <= 0) break;
    const char* p = block.data();
    const char* end = p + kept + size_t(got);
    while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) {
      p = lf + 1;
      ++lines;
    }
    kept = size_t(end - p);
    // A line longer than a block is counted in pieces.
    if (kept == block.size()) kept = 0, ++lines;
    std::memmove(block.data(), p, kept);
  }
  close(fd);
  return lines + (kept > 0);
}

// Lines split with memchr from the whole file read at once.
size_t WholeFileLines(const LargePPD& ppd) {
  static std::vector<char> bytes;
  bytes.resize(ppd.size());
  int fd = open(ppd.path().c_str(), O_RDONLY);
  if (fd < 0) return 0;
  ssize_t got = read(fd, bytes.data(), bytes.size());
  close(fd);
  const char* p = bytes.data();
  const char* end = p + (got > 0 ? got : 0);
  size_t lines = 0;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    p = lf ? lf + 1 : end;
    ++lines;
  }
  return lines;
}

void BM_PPDFileStreamLines(benchmark::State& state) {
  const LargePPD& ppd = File();
  for (auto _ : state) benchmark::DoNotOptimize(StreamLines(ppd));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ppd.size()));
}
BENCHMARK(BM_PPDFileStreamLines)->Unit(benchmark::kMillisecond);

void LineStreamFigure(benchmark::State& state, size_t (*floor)(const LargePPD&), vekbench::Target target) {
  const LargePPD& ppd = File();
  if (StreamLines(ppd) != floor(ppd)) {
    state.SkipWithError("the stream and its floor count different lines");
    return;
  }
  vekbench::TimeRatio(
      state, [&] { return floor(ppd) > 0; }, [&] { return StreamLines(ppd) > 0; }, target,
      "the file cannot be read");
}

const bool kRegistered = [] {
  vekbench::Figure("ppd_line_stream",
                   [](benchmark::State& s) { LineStreamFigure(s, BlockLines, vekbench::AtLeast(0.6)); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  vekbench::Figure("ppd_line_stream_whole_file",
                   [](benchmark::State& s) { LineStreamFigure(s, WholeFileLines, vekbench::Info()); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
