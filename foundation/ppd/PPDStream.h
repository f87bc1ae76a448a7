// PPDStream: a character cursor over bytes it does not own, handing out
// characters and lines to the PPD reader. A copy is an independent cursor
// over the same bytes. Used by one thread at a time.
#pragma once

#include <cstdint>

class PPDStream {
 public:
  enum State : uint8_t { kGood = 0, kBad = 1, kEndOfData = 2 };
  // A line holds at most this many characters; line buffers hold one more.
  static constexpr int kMaxLineLength = 255;

  // Empty: no bytes, state good.
  PPDStream();
  PPDStream(const char* data, long length);
  PPDStream(const PPDStream& other) = default;
  PPDStream& operator=(const PPDStream& other) = default;
  virtual ~PPDStream();

  // No bytes, state good.
  void Initialize();
  // Points the cursor at [data, data + length); no data or a length of 0 or
  // less only sets the state to bad.
  void Setup(const char* data, long length);

  // The next byte; at the end c becomes 0xFF, the state end of data, and the
  // result false.
  bool GetChar(char& c) {
    if (mPosition >= mEnd) {
      c = char(0xFF);
      mState = kEndOfData;
      return false;
    }
    c = *mPosition++;
    mState = kGood;
    return true;
  }
  // The next byte as 0..255, or -1 at the end; changes nothing.
  int PeekChar() const { return mPosition < mEnd ? static_cast<unsigned char>(*mPosition) : -1; }
  // Skips blanks and tabs.
  void SkipWhiteSpace() {
    while (mPosition < mEnd && (*mPosition == ' ' || *mPosition == '\t')) ++mPosition;
  }

  // Reads one line into buffer (256 bytes), without its line break (LF, CR or
  // CR LF), NUL-terminated. True when the line ended at a line break. False
  // with EndOfFile(): the data ended (the buffer holds what there was of the
  // last line). False otherwise: 255 characters were stored before any line
  // break, and the rest of the line comes back from the next call.
  bool GetLine(char* buffer) {
    int length;
    return GetLine(buffer, length);
  }
  // The same; length receives the number of characters stored, which a NUL
  // byte among them makes more than the text's length.
  virtual bool GetLine(char* buffer, int& length);

  // For scanners that take many bytes at once: the unread bytes are
  // [Position(), End()). Consume moves the position to p, within them, and
  // sets the state as the last read would: end of data when a read found
  // the end (atEnd), else good.
  const char* Position() const { return mPosition; }
  const char* End() const { return mEnd; }
  // Where reading must stop: End(), or further when the bytes after the data
  // belong to the same buffer (set, initialized bytes), so that a scanner may
  // read a whole block across the data's end. Never a token's bytes.
  const char* ReadableEnd() const { return mReadableEnd ? mReadableEnd : mEnd; }
  // Tells that the bytes from End() to end may be read; Setup and Initialize
  // forget it.
  void AllowReadingTo(const char* end) { mReadableEnd = mEnd && end > mEnd ? end : nullptr; }
  void Consume(const char* p, bool atEnd) {
    mPosition = p;
    mState = atEnd ? kEndOfData : kGood;
  }

  bool EndOfFile() const { return mState == kEndOfData; }
  bool Good() const { return mState == kGood; }
  bool Bad() const { return mState == kBad; }

 protected:
  const char* mStart = nullptr;
  const char* mEnd = nullptr;
  const char* mPosition = nullptr;
  const char* mReadableEnd = nullptr;  // null: mEnd
  State mState = kGood;
};
