// The tokenizer every keyword handler reads its line with.
#include <cstring>

#include "ppd/PPDStream.h"
#include "ppd/PPDX.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsDelimiter(char c, const char* delimiters) {
  return c != '\0' && delimiters && std::strchr(delimiters, c) != nullptr;
}

// The lines of a value that goes on past its first line, read from the
// stream being parsed. A line the stream cuts at 255 characters goes on in
// the next piece: pieces of one line are joined, so no byte is lost.
class ValueLines {
 public:
  explicit ValueLines(PPDStream* stream) : mStream(stream) {}

  // The next piece into buffer (kTokenSize bytes); false when there is none.
  // lineStart tells whether the piece begins a line.
  bool Next(char* buffer, bool& lineStart) {
    if (!mStream || mEnded) return false;
    lineStart = !mInLine;
    bool ended = mStream->GetLine(buffer);
    if (!ended && mStream->EndOfFile()) {
      mEnded = true;
      if (buffer[0] == '\0' && lineStart) return false;
      ended = true;  // the last line, without a line break
    }
    mInLine = !ended;
    return true;
  }

 private:
  PPDStream* mStream;
  bool mInLine = false;
  bool mEnded = false;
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
  char c;
  while (s.GetChar(c))
    if (c == '"') return true;
  return false;
}

}  // namespace

bool PPDX::NextToken(PPDStream& s, char* buffer, const char* delimiters, bool strip) {
  if (!buffer) return false;
  int count = 0;
  bool atLineFeed = false;
  char c;
  while (count < kTokenSize - 1 && s.GetChar(c)) {
    if (c == '\n') {
      atLineFeed = true;
      break;
    }
    // A CR followed by LF is taken like any character; the LF ends the token.
    if (c == '\r' && s.PeekChar() != '\n') break;
    if (IsDelimiter(c, delimiters)) break;
    buffer[count++] = c;
  }
  buffer[count] = '\0';
  if (atLineFeed && count > 0 && buffer[count - 1] == '\r') buffer[--count] = '\0';
  if (count == 0) return false;
  if (strip) {
    StripLeadingWhiteSpace(buffer);
    StripTrailingWhiteSpace(buffer);
  }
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
  char c;
  while (s.GetChar(c)) {
    if (c == '"') {
      value.Terminate('\0');
      return value.Count() == 0 ? 0 : value.Count() + 1;
    }
    if (value.Store(c)) return full();
  }
  // The value goes on on the following lines.
  ValueLines lines(mStream);
  char line[kTokenSize];
  bool lineStart;
  for (;;) {
    value.Terminate('\0');
    if (!lines.Next(line, lineStart)) return 0;
    if (lineStart && line[0] == '\0') continue;
    if (lineStart) {
      if (value.Store('\0')) return full();  // the line break
      if (line[0] == '*') return value.Count();
    }
    for (const char* p = line; *p; ++p) {
      if (*p == '"') {
        value.Terminate('\0');
        return value.Count() + 1;
      }
      if (value.Store(*p)) return full();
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
  char c;
  while (s.GetChar(c)) {
    if (c == '"') return value.Count() == 0 ? 0 : end();
    if (value.Store(c)) return full();
  }
  // The value goes on on the following lines.
  ValueLines lines(mStream);
  char line[kTokenSize];
  bool lineStart;
  for (;;) {
    if (!lines.Next(line, lineStart)) return end();
    if (lineStart && line[0] == '\0') continue;
    const char* p = line;
    if (lineStart) {
      if (value.Store('\n')) return full();  // the line break
      if (line[0] == '*') {
        if (line[1] != '%') return end();
        p += 2;
      }
    }
    for (; *p; ++p) {
      if (*p == '"') return end();
      if (value.Store(*p)) return full();
    }
  }
}
