/*
 * Runs a Boyer-Moore search with only the bad-character rule over caller-owned bytes, for a
 * pattern copied into a fixed buffer. Every change to the pattern or the case setting rebuilds the
 * 256-entry skip table, which Search reads. Matching starts from the pattern's last byte and moves
 * backward. On a mismatch, the position jumps ahead by the table entry for the data byte.
 */
#include "ppd/BoyerMoore.h"

#include <algorithm>
#include <cstring>

BoyerMoore::BoyerMoore() { BuildSkipTable(); }

BoyerMoore::~BoyerMoore() = default;

uint8_t BoyerMoore::Fold(uint8_t byte) const {
  return mIgnoreCase && byte >= 'a' && byte <= 'z' ? uint8_t(byte - 0x20) : byte;
}

void BoyerMoore::SetSearchString(const char* bytes, short length) {
  // Lengths above 256 are cut to 256; negative lengths and a null pointer give an empty pattern.
  mPatternLength = bytes ? std::clamp<short>(length, 0, kMaxPattern) : 0;
  if (mPatternLength > 0) std::memcpy(mPattern, bytes, size_t(mPatternLength));
  BuildSkipTable();
}

void BoyerMoore::SetSearchString(const unsigned char* lengthPrefixed) {
  if (!lengthPrefixed) return;
  // The prefix is one byte, so this form allows at most 255 bytes.
  SetSearchString(reinterpret_cast<const char*>(lengthPrefixed + 1), lengthPrefixed[0]);
}

char* BoyerMoore::GetSearchString(char* out) {
  if (!out) return out;
  std::memcpy(out, mPattern, size_t(mPatternLength));
  out[mPatternLength] = '\0';
  return out;
}

void BoyerMoore::SetSearchData(const void* data, long length) {
  mData = static_cast<const uint8_t*>(data);
  mDataLength = data ? std::max(length, 0L) : 0;
  mStartOffset = 0;
}

long BoyerMoore::Search() {
  PrepareSearchData();
  const long length = mPatternLength;
  if (!mData || mStartOffset < 0 || mStartOffset > mDataLength) return -1;
  const long limit = mDataLength - mStartOffset;
  // An empty pattern never matches.
  if (length == 0 || length > limit) return -1;
  long i = length - 1;
  long j = length - 1;
  for (;;) {
    uint8_t c = Fold(mSearchPosition[i]);
    if (c == Fold(mPattern[j])) {
      if (j == 0) {
        CleanupSearchData();
        return i;
      }
      --i;
      --j;
      continue;
    }
    // The jump is never less than the unmatched part of the pattern. For "ABC" in "XXABC": i=2
    // reads 'A' against 'C', skip['A']=2, so i=4; then 'C', 'B' and 'A' all match, and the result
    // is 2.
    i += std::max<long>(mSkip[c], length - j);
    if (i >= limit) return -1;
    j = length - 1;
  }
}

long BoyerMoore::Search(long offset, const char* bytes, short length) {
  if (bytes) SetSearchString(bytes, length);
  mStartOffset = offset;
  return Search();
}

long BoyerMoore::Search(long offset, const unsigned char* lengthPrefixed) {
  mStartOffset = offset;
  if (lengthPrefixed) SetSearchString(lengthPrefixed);
  return Search();
}

void BoyerMoore::SetCaseSensitve(bool sensitive) {
  // The table is rebuilt only when the setting actually changes.
  if (mIgnoreCase == sensitive) {
    mIgnoreCase = !sensitive;
    BuildSkipTable();
  }
}

bool BoyerMoore::GetCaseSensitive() { return !mIgnoreCase; }

short BoyerMoore::GetSearchStringLength() { return mPatternLength; }

void BoyerMoore::PrepareSearchData() {
  mSearchPosition = mData && mStartOffset >= 0 && mStartOffset <= mDataLength
                        ? mData + mStartOffset
                        : mData;
}

void BoyerMoore::CleanupSearchData() {}

void BoyerMoore::BuildSkipTable() {
  // A length of 256 wraps to 0 in a one-byte entry; the search still moves on
  // by at least the unmatched part of the pattern.
  std::memset(mSkip, uint8_t(mPatternLength), sizeof mSkip);
  for (short i = 0; i < mPatternLength; ++i) {
    // A later occurrence of a byte overwrites an earlier one, so the rightmost occurrence wins,
    // and the last byte gets 0.
    mSkip[Fold(mPattern[i])] = uint8_t(mPatternLength - 1 - i);
  }
}
