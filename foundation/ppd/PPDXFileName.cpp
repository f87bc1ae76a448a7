// The check of a PPD's *PCFileName against the plug-in's list of supported
// PPD file names, made before anything is parsed.
#include <cstring>
#include <memory>
#include <new>

#include "ppd/BoyerMoore.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDX.h"

namespace {

// The name check reads this much of the file.
constexpr uint32_t kNameCheckBytes = 4096;
constexpr char kPCFileNameKeyword[] = "*PCFileName";

// The quoted value after the first *PCFileName in [data, data + length), or
// false when there is none that closes within the data.
bool FindPCFileName(const char* data, uint32_t length, const char*& value, size_t& valueLength) {
  BoyerMoore search;
  search.SetCaseSensitve(true);
  search.SetSearchData(data, long(length));
  long found = search.Search(0, kPCFileNameKeyword, short(sizeof kPCFileNameKeyword - 1));
  if (found < 0) return false;
  const char* p = data + found + (sizeof kPCFileNameKeyword - 1) + 1;  // and its colon
  const char* end = data + length;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p >= end || *p != '"') return false;
  const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
  if (!close) return false;
  value = p + 1;
  valueLength = size_t(close - value);
  return true;
}

// Whether names holds a string equal to the value, byte for byte in the
// Mac OS Roman encoding (names that do not convert are skipped).
bool NamesHold(CFArrayRef names, const char* value, size_t valueLength) {
  CFIndex count = CFArrayGetCount(names);
  for (CFIndex i = 0; i < count; ++i) {
    auto name = static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, i));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID()) continue;
    char text[256];
    if (!CFStringGetCString(name, text, sizeof text, kCFStringEncodingMacRoman)) continue;
    if (std::strlen(text) == valueLength && std::memcmp(text, value, valueLength) == 0)
      return true;
  }
  return false;
}

}  // namespace

bool PPDX::ValidateFileName(CFURLRef url, CFArrayRef names, PPDFile* file) {
  if (!names) return true;
  std::unique_ptr<PPDFile> made;
  if (!file) {
    made.reset(new (std::nothrow) PPDFile(url));
    file = made.get();
  }
  return ValidateAgainstPCFilename(names, file);
}

bool PPDX::ValidateAgainstPCFilename(CFArrayRef names, PPDFile* file) {
  if (!names || !file) return false;
  if (file->openDataFork(fsRdPerm) != noErr) return false;
  std::unique_ptr<char[]> data(new (std::nothrow) char[kNameCheckBytes]());
  uint32_t count = kNameCheckBytes;
  OSErr err = data ? file->dataForkRead(data.get(), &count) : OSErr(memFullErr);
  file->closeDataFork();
  if (err != noErr && err != eofErr) return false;
  if (count > kNameCheckBytes) count = kNameCheckBytes;
  const char* value;
  size_t valueLength;
  if (!FindPCFileName(data.get(), count, value, valueLength)) return false;
  return NamesHold(names, value, valueLength);
}
