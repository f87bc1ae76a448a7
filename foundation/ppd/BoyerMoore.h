// BoyerMoore: byte search for a pattern of up to 256 bytes, used to find a
// PPD's *PCFileName before it is parsed. Case-insensitive search folds the
// letters a to z to A to Z in both the pattern and the data.
#pragma once

#include <cstdint>

class BoyerMoore {
 public:
  static constexpr int kMaxPattern = 256;

  BoyerMoore();
  virtual ~BoyerMoore();

  // Copies length bytes (at most 256) as the pattern.
  virtual void SetSearchString(const char* bytes, short length);
  // The same with a length-prefixed string.
  virtual void SetSearchString(const unsigned char* lengthPrefixed);
  // Copies the pattern and a NUL into out (pattern length + 1 bytes); returns out.
  virtual char* GetSearchString(char* out);
  // The data to search (not owned); the start offset becomes 0.
  virtual void SetSearchData(const void* data, long length);
  // The index, counted from the start offset, of the pattern's first
  // occurrence, or -1.
  virtual long Search();
  virtual long Search(long offset, const char* bytes, short length);
  virtual long Search(long offset, const unsigned char* lengthPrefixed);
  virtual void SetCaseSensitve(bool sensitive);
  virtual bool GetCaseSensitive();
  virtual short GetSearchStringLength();
  // Hooks around every search.
  virtual void PrepareSearchData();
  virtual void CleanupSearchData();
  // Builds the skip table for the pattern and the case setting.
  virtual void BuildSkipTable();

 private:
  uint8_t Fold(uint8_t byte) const;

  uint8_t mSkip[256];
  uint8_t mPattern[kMaxPattern];
  short mPatternLength = 0;
  const uint8_t* mData = nullptr;
  long mDataLength = 0;
  long mStartOffset = 0;
  const uint8_t* mSearchPosition = nullptr;
  bool mIgnoreCase = false;
};
