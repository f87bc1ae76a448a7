// The tokenizer every keyword handler reads its line with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ppd/PPDStream.h"
#include "ppd/PPDX.h"

#if defined(__SSE2__)
#include <emmintrin.h>

bool Delimiters::HasBlocks() const { return mBlocks; }

int Delimiters::CopyBlock(const char* p, char* out) const {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i stops = _mm_cmpeq_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(mStops[0])));
  for (int k = 1; k < kMaxStops; ++k) {
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(mStops[k]))));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  const unsigned mask = unsigned(_mm_movemask_epi8(stops));
  return mask ? __builtin_ctz(mask) : kBlock;
}
#else
bool Delimiters::HasBlocks() const { return false; }

int Delimiters::CopyBlock(const char* p, char* out) const {
  std::memcpy(out, p, kBlock);
  int n = 0;
  while (n < kBlock && KindOf(p[n]) == kStore) ++n;
  return n;
}
#endif

const char* Delimiters::CopyRun(const char* p, const char* limit, const char* end, char*& out,
                                const char* outEnd) const {
  // A block at a time: most tokens end within their first.
  if (HasBlocks()) {
    while (end - p >= kBlock && outEnd - out >= kBlock) {
      ptrdiff_t n = CopyBlock(p, out);
      if (n > limit - p) n = limit - p;
      p += n;
      out += n;
      if (n < kBlock || p == limit) return p;
    }
  }
  while (p < limit && KindOf(*p) == kStore) *out++ = *p++;
  return p;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The lines of a value that goes on past its first line, read from the
// stream being parsed. A line the stream cuts at 255 characters goes on in
// the next piece: pieces of one line are joined, so no byte is lost. A line
// holding a NUL byte is reported and skipped, every piece of it, as the
// parse loop skips one.
template <typename Report>
class ValueLines {
 public:
  ValueLines(PPDStream* stream, Report report) : mStream(stream), mReport(report) {}

  // The next piece into buffer (kTokenSize bytes) and its length; false
  // when there is none. lineStart tells whether the piece begins a line.
  bool Next(char* buffer, int& length, bool& lineStart) {
    for (;;) {
      if (!mStream || mEnded) return false;
      lineStart = !mInLine;
      bool ended = mStream->GetLine(buffer, length);
      if (!ended && mStream->EndOfFile()) {
        mEnded = true;
        if (length == 0 && lineStart) return false;
        ended = true;  // the last line, without a line break
      }
      mInLine = !ended;
      if (!std::memchr(buffer, '\0', size_t(length)) && !mSkipping) return true;
      if (!mSkipping) mReport(buffer);
      mSkipping = mInLine;
    }
  }

 private:
  PPDStream* mStream;
  Report mReport;
  bool mInLine = false;
  bool mEnded = false;
  bool mSkipping = false;  // the rest of a line that holds a NUL byte
};

// Collects a value into buffer (limit bytes) and ends it when it reaches
// limit - 1 bytes.
class ValueBuffer {
 public:
  ValueBuffer(char* buffer, unsigned long limit) : mBuffer(buffer), mLimit(limit) {}
  // Stores c; true when the value is now full.
  bool Store(char c) {
    mBuffer[mCount++] = c;
    return mCount >= mLimit - 1;
  }
  // Stores the bytes [p, end) up to the first double quote, or as many as
  // fill the value. Returns the position after what was stored; quote is
  // set when a double quote stands there, full when the value is full.
  const char* StoreRun(const char* p, const char* end, bool& quote, bool& full) {
    auto* q = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
    size_t n = size_t((q ? q : end) - p);
    size_t room = mLimit - 1 - mCount;
    full = n >= room;
    if (full) n = room;
    quote = q && !full;
    std::memcpy(mBuffer + mCount, p, n);
    mCount += n;
    return p + n;
  }
  unsigned long Count() const { return mCount; }
  void Terminate(char c) { mBuffer[mCount] = c; }
  void Append(char c) { mBuffer[mCount++] = c; }

 private:
  char* mBuffer;
  unsigned long mLimit;
  unsigned long mCount = 0;
};

// Skips s up to and including the first double quote; false when none.
bool SkipToQuote(PPDStream& s) {
  const char* p = s.Position();
  const char* end = s.End();
  auto* q = p < end ? static_cast<const char*>(std::memchr(p, '"', size_t(end - p))) : nullptr;
  if (!q) {
    s.Consume(end, true);
    return false;
  }
  s.Consume(q + 1, false);
  return true;
}

// What StoreRun met on the value's first line.
enum class FirstLine { kQuote, kFull, kEnd };

// Stores the value's bytes from s (just after its opening quote) up to the
// closing quote, the value's limit or the end of s's data, and consumes
// them (and the quote).
FirstLine StoreFirstLine(PPDStream& s, ValueBuffer& value) {
  bool quote = false, full = false;
  const char* p = s.Position();
  const char* end = s.End();
  if (p < end) p = value.StoreRun(p, end, quote, full);
  if (full) {
    s.Consume(p, false);
    return FirstLine::kFull;
  }
  if (quote) {
    s.Consume(p + 1, false);
    return FirstLine::kQuote;
  }
  s.Consume(end, true);
  return FirstLine::kEnd;
}

}  // namespace

bool PPDX::NextToken(PPDStream& s, char* buffer, const char* delimiters, bool strip) {
  return NextToken(s, buffer, Delimiters(delimiters), strip);
}

bool PPDX::NextToken(PPDStream& s, char* buffer, const Delimiters& stops, bool strip) {
  if (!buffer) return false;
  const char* p = s.Position();
  const char* end = s.End();
  // Most tokens begin with no blank and end at a delimiter within one block
  // of the line: then nothing below applies but the stripping at the end.
  if (stops.HasBlocks() && s.ReadableEnd() - p >= Delimiters::kBlock && p < end && !IsBlank(*p)) {
    const int n = stops.CopyBlock(p, buffer);
    if (n > 0 && n < end - p) {
      const uint8_t kind = stops.KindOf(p[n]);
      if (kind == Delimiters::kDelimiter || kind == Delimiters::kDelimiterCR) {
        s.Consume(p + n + 1, false);
        int count = n;
        buffer[count] = '\0';
        if (strip) {
          while (count > 1 && IsBlank(buffer[count - 1])) buffer[--count] = '\0';
        }
        return true;
      }
    }
  }
  // Leading blanks that go into the token are stripped before they are
  // stored; they count against its length all the same.
  int skipped = 0;
  if (strip) {
    while (p < end && skipped < kTokenSize - 1 && IsBlank(*p) && stops.KindOf(*p) == Delimiters::kStore) {
      ++p;
      ++skipped;
    }
  }
  int count = 0;
  bool atLineFeed = false, atEnd = false, holdsNul = false;
  for (;;) {
    // The run of bytes that go into the token, as far as it may grow.
    const char* limit = p + std::min<ptrdiff_t>(end - p, kTokenSize - 1 - skipped - count);
    char* out = buffer + count;
    p = stops.CopyRun(p, limit, s.ReadableEnd(), out, buffer + kTokenSize);
    count = int(out - buffer);
    if (skipped + count == kTokenSize - 1) break;
    if (p == end) {
      atEnd = true;
      break;
    }
    const char c = *p++;
    const uint8_t kind = stops.KindOf(c);
    if (kind == Delimiters::kNul) {
      buffer[count++] = c;
      holdsNul = true;
      continue;
    }
    if (kind == Delimiters::kLineFeed) {
      atLineFeed = true;
      break;
    }
    // A CR followed by LF is taken like any character (unless it is a
    // delimiter); the LF ends the token.
    if (kind == Delimiters::kCR && p < end && *p == '\n') {
      buffer[count++] = c;
      continue;
    }
    break;
  }
  s.Consume(p, atEnd);
  buffer[count] = '\0';
  if (atLineFeed && count > 0 && buffer[count - 1] == '\r') buffer[--count] = '\0';
  if (skipped + count == 0) return false;
  if (!strip) return true;
  if (holdsNul) {
    // The text ends at its first NUL byte.
    StripTrailingWhiteSpace(buffer);
    return true;
  }
  while (count > 1 && IsBlank(buffer[count - 1])) buffer[--count] = '\0';
  return true;
}

void PPDX::StripLeadingWhiteSpace(char* text) {
  if (!text) return;
  size_t skip = 0;
  while (IsBlank(text[skip])) ++skip;
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text) {
  if (!text || !text[0]) return;
  size_t length = std::strlen(text);
  while (length > 1 && IsBlank(text[length - 1])) text[--length] = '\0';
}

unsigned long PPDX::GetQuotedString(PPDStream& s, char* buffer, const unsigned long& limit) {
  if (!buffer || limit < 2) return 0;
  buffer[0] = '\0';
  if (!SkipToQuote(s)) return 0;
  ValueBuffer value(buffer, limit);
  // Full: the byte at limit - 1 ends the value.
  auto full = [&value]() {
    value.Terminate('\0');
    return value.Count();
  };
  switch (StoreFirstLine(s, value)) {
    case FirstLine::kFull:
      return full();
    case FirstLine::kQuote:
      value.Terminate('\0');
      return value.Count() == 0 ? 0 : value.Count() + 1;
    case FirstLine::kEnd:
      break;
  }
  // The value goes on on the following lines.
  ValueLines lines(mStream, [this](const char* line) { ReportSkippedLine(line, PPDErr_LineHoldsNul); });
  char line[kTokenSize];
  int length;
  bool lineStart;
  for (;;) {
    value.Terminate('\0');
    if (!lines.Next(line, length, lineStart)) return 0;
    if (lineStart && length == 0) continue;
    if (lineStart) {
      if (value.Store('\0')) return full();  // the line break
      if (line[0] == '*') return value.Count();
    }
    bool quote, isFull;
    value.StoreRun(line, line + length, quote, isFull);
    if (isFull) return full();
    if (quote) {
      value.Terminate('\0');
      return value.Count() + 1;
    }
  }
}

unsigned long PPDX::GetPostscriptString(PPDStream& s, char* buffer, const unsigned long& limit) {
  if (!buffer || limit < 2) return 0;
  if (!SkipToQuote(s)) return 0;
  ValueBuffer value(buffer, limit);
  auto full = [&value]() {
    value.Terminate('\n');
    return value.Count() + 1;
  };
  auto end = [&value]() {
    value.Append('\n');
    return value.Count();
  };
  switch (StoreFirstLine(s, value)) {
    case FirstLine::kFull:
      return full();
    case FirstLine::kQuote:
      return value.Count() == 0 ? 0 : end();
    case FirstLine::kEnd:
      break;
  }
  // The value goes on on the following lines.
  ValueLines lines(mStream, [this](const char* line) { ReportSkippedLine(line, PPDErr_LineHoldsNul); });
  char line[kTokenSize];
  int length;
  bool lineStart;
  for (;;) {
    if (!lines.Next(line, length, lineStart)) return end();
    if (lineStart && length == 0) continue;
    const char* p = line;
    if (lineStart) {
      if (value.Store('\n')) return full();  // the line break
      if (line[0] == '*') {
        if (line[1] != '%') return end();
        p += 2;
      }
    }
    bool quote, isFull;
    value.StoreRun(p, line + length, quote, isFull);
    if (isFull) return full();
    if (quote) return end();
  }
}
