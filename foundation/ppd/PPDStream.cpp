#include "ppd/PPDStream.h"

#include <algorithm>
#include <cstring>

PPDStream::PPDStream() = default;

PPDStream::PPDStream(const char* data, long length) { Setup(data, length); }

PPDStream::~PPDStream() = default;

void PPDStream::Initialize() {
  mStart = mEnd = mPosition = mReadableEnd = nullptr;
  mState = kGood;
}

void PPDStream::Setup(const char* data, long length) {
  mReadableEnd = nullptr;
  if (!data || length <= 0) {
    mState = kBad;
    return;
  }
  mStart = mPosition = data;
  mEnd = data + length;
  mState = kGood;
}

bool PPDStream::GetLine(char* buffer, int& length) {
  // Up to 255 characters before a line break; the break itself is not stored.
  const char* limit = mPosition + std::min<long>(mEnd - mPosition, kMaxLineLength);
  const char* p = limit;
  if (p > mPosition) {
    if (const char* lf = static_cast<const char*>(std::memchr(mPosition, '\n', size_t(p - mPosition)))) p = lf;
    if (const char* cr = static_cast<const char*>(std::memchr(mPosition, '\r', size_t(p - mPosition)))) p = cr;
  }
  size_t count = size_t(p - mPosition);
  if (count > 0) std::memcpy(buffer, mPosition, count);
  buffer[count] = '\0';
  length = int(count);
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
