#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/corefoundation.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "ppd/PPDStream.h"
#include "../support/temp_directory.h"

namespace {

struct CFReleaser {
  void operator()(const void* ref) const { CFRelease(ref); }
};

struct Line {
  std::string text;
  bool ended;  // GetLine's result
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) {
  *os << '"' << line.text << "\" " << (line.ended ? "true" : "false");
}

// Every line the stream gives, up to and including the first read at the end.
std::vector<Line> Lines(PPDStream& stream) {
  std::vector<Line> lines;
  char buffer[256];
  for (;;) {
    bool ended = stream.GetLine(buffer);
    lines.push_back({buffer, ended});
    if (stream.EndOfFile() || stream.Bad()) return lines;
  }
}

std::vector<Line> LinesOf(const std::string& bytes) {
  PPDStream stream(bytes.data(), long(bytes.size()));
  return Lines(stream);
}

TEST(PPDStream, LinesAndTheirEnds) {
  const std::string s255(255, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } kCases[] = {
      {"LF", "a\nb\n", {{"a", true}, {"b", true}, {"", false}}},
      {"CR", "a\rb\r", {{"a", true}, {"b", true}, {"", false}}},
      {"CR LF is one break", "a\r\nb", {{"a", true}, {"b", false}}},
      {"LF CR is two", "a\n\rb", {{"a", true}, {"", true}, {"b", false}}},
      {"255 characters and LF", s255 + "\nz\n", {{s255, false}, {"", true}, {"z", true}, {"", false}}},
      {"256 characters", s255 + "yy\n", {{s255, false}, {"yy", true}, {"", false}}},
      {"0xFF is data", "a\xFF" "b\nc", {{"a\xFF" "b", true}, {"c", false}}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(LinesOf(test.bytes), test.lines);
  }
}

TEST(PPDStream, CharactersAtTheEnd) {
  const char data[] = "a \tb";
  PPDStream stream(data, 4);
  char c = 0;
  EXPECT_TRUE(stream.GetChar(c));
  EXPECT_EQ(c, 'a');
  stream.SkipWhiteSpace();
  EXPECT_EQ(stream.PeekChar(), 'b');
  EXPECT_TRUE(stream.GetChar(c));
  EXPECT_EQ(stream.PeekChar(), -1);
  EXPECT_TRUE(stream.Good()) << "peeking at the end changes nothing";
  EXPECT_FALSE(stream.GetChar(c));
  EXPECT_EQ(c, char(0xFF));
  EXPECT_TRUE(stream.EndOfFile());

  PPDStream none(nullptr, 10);
  EXPECT_TRUE(none.Bad());
  PPDStream empty(data, 0);
  EXPECT_TRUE(empty.Bad());
}

TEST(PPDStream, CopyIsAnIndependentCursor) {
  const std::string bytes = "one\ntwo\n";
  PPDStream stream(bytes.data(), long(bytes.size()));
  char buffer[256];
  ASSERT_TRUE(stream.GetLine(buffer));
  PPDStream peek(stream);
  ASSERT_TRUE(peek.GetLine(buffer));
  EXPECT_STREQ(buffer, "two");
  ASSERT_TRUE(stream.GetLine(buffer));
  EXPECT_STREQ(buffer, "two");
}

class PPDFileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }


  // A PPDFile over a new file holding bytes.
  std::unique_ptr<PPDFile> File(const std::string& bytes) {
    std::string path = dir_ + "/test.ppd";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return std::make_unique<PPDFile>(URL(path).get());
  }

  static std::unique_ptr<const CFURLObject, CFReleaser> URL(const std::string& path) {
    return std::unique_ptr<const CFURLObject, CFReleaser>(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
  }

  TempDirectory temp_{"ppd_stream_test"};
  const std::string& dir_ = temp_.path();
};

// Lines that matter at a chunk boundary: CR LF, long lines, a 255-character
// line, a last line without a break.
std::string Tail() {
  return "*A: \"1\"\r\n" + std::string(300, 'L') + "\r\r\n" + std::string(255, 'M') + "\n" +
         "*B\r" + std::string(254, 'N') + "\r\n*Last";
}

// Short lines filling exactly size bytes.
std::string Filler(size_t size) {
  std::string bytes;
  while (bytes.size() + 100 <= size) bytes += std::string(99, 'f') + "\n";
  if (bytes.size() < size) bytes += std::string(size - bytes.size() - 1, 'g') + "\n";
  return bytes;
}

// Where a chunk boundary can matter in text: around every line break and
// every place a long line is cut.
std::vector<size_t> Edges(const std::string& text) {
  std::vector<size_t> edges;
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      edges.push_back(i);
      lineStart = i + 1;
    } else if ((i - lineStart) % PPDStream::kMaxLineLength == 0) {
      edges.push_back(i);
    }
  }
  edges.push_back(text.size());
  return edges;
}

TEST_F(PPDFileStreamTest, ChunksGiveTheLinesOfTheWholeData) {
  const std::string tail = Tail();
  // Place the interesting lines so that the 10000-byte boundary falls at and
  // around each edge.
  for (size_t edge : Edges(tail)) {
    for (size_t shift = 0; shift < 5; ++shift) {
      size_t lead = PPDFileStream::kChunkSize + 2 - edge - shift;
      std::string bytes = Filler(lead) + tail;
      auto file = File(bytes);
      PPDFileStream stream(file.get(), true);
      ASSERT_FALSE(stream.Bad());
      ASSERT_EQ(Lines(stream), LinesOf(bytes)) << "edge " << edge << " shift " << shift;
    }
  }
}

TEST_F(PPDFileStreamTest, CopyAfterGetLineSeesTheNextLineWhole) {
  const std::string next = "*%DefaultNote: \"" + std::string(200, 'd') + "\"";
  for (size_t lead = PPDFileStream::kChunkSize - 220; lead <= PPDFileStream::kChunkSize; lead += 7) {
    auto file = File(Filler(lead - 8) + "*Marker\n" + next + "\n*End\n");
    PPDFileStream stream(file.get(), true);
    char buffer[256];
    while (stream.GetLine(buffer) && std::strcmp(buffer, "*Marker") != 0) {
    }
    ASSERT_STREQ(buffer, "*Marker");
    PPDStream peek(stream);
    ASSERT_TRUE(peek.GetLine(buffer)) << "lead " << lead;
    EXPECT_EQ(buffer, next);
    ASSERT_TRUE(stream.GetLine(buffer));
    EXPECT_EQ(buffer, next);
  }
}

TEST_F(PPDFileStreamTest, WholeForkReadsTheSameLines) {
  std::string bytes = std::string(30000, 'w') + "\n" + Tail();
  auto file = File(bytes);
  PPDFileStream whole(file.get(), false);
  EXPECT_EQ(Lines(whole), LinesOf(bytes));

  auto small = File("*PPD-Adobe: \"4.3\"\n");
  PPDFileStream tiny(small.get(), false);
  EXPECT_EQ(Lines(tiny), LinesOf("*PPD-Adobe: \"4.3\"\n"));
}

TEST_F(PPDFileStreamTest, StreamsThatCannotRead) {
  PPDFileStream noFile(nullptr, true);
  EXPECT_TRUE(noFile.Bad());

  auto empty = File("");
  PPDFileStream chunked(empty.get(), true);
  EXPECT_TRUE(chunked.Bad());
  PPDFileStream whole(empty.get(), false);
  EXPECT_FALSE(whole.Bad());
  char buffer[256];
  EXPECT_FALSE(whole.GetLine(buffer));
  EXPECT_TRUE(whole.EndOfFile());

  PPDFile missing(-1, 2, "no such file");
  PPDFileStream unreadable(&missing, true);
  EXPECT_TRUE(unreadable.Bad());
  PPDFileStream unreadableWhole(&missing, false);
  EXPECT_TRUE(unreadableWhole.Bad());
  // A URL that names no file gives the FSSpec of volume 0,
  // directory 0 and an empty name; the file is still a FileMac of that
  // specification (valid), but its data fork cannot be opened.
  PPDFile unnamed(URL(dir_ + "/no such file").get());
  EXPECT_TRUE(unnamed.valid());
  FSSpec spec;
  unnamed.getFileInfo(&spec);
  const int16_t volume = spec.vRefNum;  // packed fields: copy before comparing
  const int32_t directory = spec.parID;
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(directory, 0);
  EXPECT_NE(unnamed.openDataFork(fsRdPerm), noErr);
  char name[64];
  EXPECT_STREQ(unnamed.getFileName(name), "");
  PPDFileStream unnamedStream(&unnamed, true);
  EXPECT_TRUE(unnamedStream.Bad());

  // The whole fork needs a block: without one (neither temporary memory
  // nor heap) the stream cannot read. Chunks go through the stream's own
  // block, which needs no allocation.
  auto file = File("*PPD-Adobe: \"4.3\"\n");
  PlatformFailNextHandleAllocations(2);
  PPDFileStream noMemory(file.get(), false);
  PlatformFailNextHandleAllocations(0);
  EXPECT_TRUE(noMemory.Bad());
  PlatformFailNextHandleAllocations(2);
  PPDFileStream chunks(file.get(), true);
  PlatformFailNextHandleAllocations(0);
  EXPECT_FALSE(chunks.Bad());
  EXPECT_EQ(Lines(chunks), LinesOf("*PPD-Adobe: \"4.3\"\n"));
}

// A PPD file whose data fork fails the read with the given number (counted
// from 1), as a failing disk would.
class FailingPPDFile : public PPDFile {
 public:
  FailingPPDFile(CFURLRef url, int failingRead) : PPDFile(url), failingRead_(failingRead) {}
  OSErr dataForkRead(char* buffer, uint32_t* count) override {
    if (++reads_ == failingRead_) {
      *count = 0;
      return mStatus = ioErr;
    }
    return PPDFile::dataForkRead(buffer, count);
  }

 private:
  int failingRead_;
  int reads_ = 0;
};

TEST_F(PPDFileStreamTest, AReadErrorEndsTheLinesWithoutGarbage) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * PPDFileStream::kChunkSize; ++i) {
    bytes += "*Line" + std::to_string(i) + ": \"" + std::string(size_t(40 + i % 50), 'v') + "\"\n";
  }
  std::string path = dir_ + "/failing.ppd";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  const std::vector<Line> all = LinesOf(bytes);

  FailingPPDFile file(URL(path).get(), 2);
  PPDFileStream stream(&file, true);
  ASSERT_FALSE(stream.Bad());
  std::vector<Line> got;
  char buffer[256];
  for (size_t i = 0; i <= all.size() && !stream.EndOfFile(); ++i) {
    bool ended = stream.GetLine(buffer);
    got.push_back({buffer, ended});
  }
  ASSERT_TRUE(stream.EndOfFile()) << "the stream ends after the failed read";
  ASSERT_LT(got.size(), all.size());
  // What comes before the end are the file's own first lines, in order.
  got.pop_back();
  EXPECT_EQ(got, std::vector<Line>(all.begin(), all.begin() + long(got.size())));
  EXPECT_GT(got.size(), 50u) << "the lines of the first chunk come back";
}

}  // namespace

namespace {

// A line as GetLine defines it: up to 255 bytes before the first LF or CR;
// the break is consumed, a CR with the LF after it.
std::vector<Line> DefinedLines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t at = 0;
  for (;;) {
    const size_t limit = std::min(bytes.size() - at, size_t(255));
    size_t n = 0;
    while (n < limit && bytes[at + n] != '\n' && bytes[at + n] != '\r') ++n;
    std::string text = bytes.substr(at, n);
    text = text.c_str();  // as far as its first NUL, as the buffer shows it
    const bool ended = n < limit;
    lines.push_back({text, ended});
    at += n;
    if (!ended) {
      if (at == bytes.size()) return lines;
      continue;
    }
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    ++at;
  }
}

// Lines are scanned and copied a block at a time where the data allows:
// breaks at every place of a block, lines around 255 bytes, NUL bytes.
TEST(PPDStream, LinesOfEveryLengthAcrossBlocks) {
  std::mt19937 random(5);
  static const char kBytes[] = {'\n', '\r', '\0', ' '};
  for (int k = 0; k < 400; ++k) {
    std::string bytes(random() % 1200, 'x');
    const unsigned spacing = 1 + random() % 300;
    for (char& c : bytes) {
      if (random() % spacing == 0) c = kBytes[random() % sizeof kBytes];
    }
    SCOPED_TRACE(testing::Message() << "case " << k);
    EXPECT_EQ(LinesOf(bytes), DefinedLines(bytes));
  }
}

}  // namespace
