#include "ppd/PPDStream.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  size_t count = 0;
#if defined(__SSE2__)
  // A block at a time while the block lies within the data and the buffer:
  // scanned for a break and copied in one go.
  constexpr long kBlock = 16;
  const char* at = mPosition;
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (mEnd - at >= kBlock && at - mPosition <= kMaxLineLength + 1 - kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + (at - mPosition)), bytes);
    const unsigned mask =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    if (mask) {
      p = std::min(at + __builtin_ctz(mask), limit);
      break;
    }
    at += kBlock;
  }
  if (p == limit && at < limit) {
    // The rest of the line, or of a line too long.
    const char* from = at;
    if (const char* found = static_cast<const char*>(std::memchr(from, '\n', size_t(p - from)))) p = found;
    if (const char* found = static_cast<const char*>(std::memchr(from, '\r', size_t(p - from)))) p = found;
    std::memcpy(buffer + (from - mPosition), from, size_t(p - from));
  }
  count = size_t(p - mPosition);
#else
  if (p > mPosition) {
    if (const char* lf = static_cast<const char*>(std::memchr(mPosition, '\n', size_t(p - mPosition)))) p = lf;
    if (const char* cr = static_cast<const char*>(std::memchr(mPosition, '\r', size_t(p - mPosition)))) p = cr;
  }
  count = size_t(p - mPosition);
  if (count > 0) std::memcpy(buffer, mPosition, count);
#endif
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
