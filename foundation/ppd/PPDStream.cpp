#include "ppd/PPDStream.h"

#include <algorithm>
#include <cstring>

PPDStream::PPDStream() = default;

PPDStream::PPDStream(const char* data, long length) { Setup(data, length); }

PPDStream::~PPDStream() = default;

void PPDStream::Initialize() {
  mStart = mEnd = mPosition = nullptr;
  mState = kGood;
}

void PPDStream::Setup(const char* data, long length) {
  if (!data || length <= 0) {
    mState = kBad;
    return;
  }
  mStart = mPosition = data;
  mEnd = data + length;
  mState = kGood;
}

bool PPDStream::GetChar(char& c) {
  if (mPosition >= mEnd) {
    c = char(0xFF);
    mState = kEndOfData;
    return false;
  }
  c = *mPosition++;
  mState = kGood;
  return true;
}

int PPDStream::PeekChar() const {
  return mPosition < mEnd ? static_cast<unsigned char>(*mPosition) : -1;
}

void PPDStream::SkipWhiteSpace() {
  while (mPosition < mEnd && (*mPosition == ' ' || *mPosition == '\t')) ++mPosition;
}

bool PPDStream::GetLine(char* buffer) {
  // Up to 255 characters before a line break; the break itself is not stored.
  const char* limit = mPosition + std::min<long>(mEnd - mPosition, kMaxLineLength);
  const char* p = mPosition;
  while (p < limit && *p != '\n' && *p != '\r') ++p;
  size_t count = size_t(p - mPosition);
  if (count > 0) std::memcpy(buffer, mPosition, count);
  buffer[count] = '\0';
  mPosition = p;
  if (p == limit) {
    if (p == mEnd) mState = kEndOfData;  // the read found the end
    else if (count > 0) mState = kGood;
    return false;
  }
  mState = kGood;
  ++mPosition;
  if (*p == '\r' && mPosition < mEnd && *mPosition == '\n') ++mPosition;
  return true;
}
