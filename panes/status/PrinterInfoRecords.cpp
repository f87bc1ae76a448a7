/*
 * Defines the status display's records and the rules that turn reported levels into the values the
 * display shows. Each record copies its names into mutable strings when it is built and releases
 * them in its destructor. The colour helpers look up a colorant value in gColorTable by exact
 * comparison and return its colour or its letter. The level rules depend only on their arguments.
 */
#include "PrinterInfoRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/CString.h"
#include "base/Conversions.h"
#include "platform/cfowned.h"

namespace statora {

namespace {

CFMutableStringRef CopyOrEmpty(CFStringRef text) {
  // A null text becomes an empty string, so a record holds null only when the string could not be
  // created.
  return text ? CFStringCreateMutableCopy(nullptr, 0, text) : CFStringCreateMutable(nullptr, 0);
}

// The table row of a colorant value, or null.
const ColorTableRow* RowOf(CFStringRef name) {
  if (!name) return nullptr;
  for (const ColorTableRow& row : gColorTable) {
    // This is a linear search; the first row in table order that matches wins.
    if (CFStringCompare(name, CFStringMakeConstantString(row.value), 0) == kCFCompareEqualTo) return &row;
  }
  return nullptr;
}

}  // namespace

const ColorTableRow gColorTable[kColorTableRows] = {
    {"ATTR_VPMCV3", "R", redColor},   {"ATTR_VPMCV4", "G", greenColor},   {"ATTR_VPMCV5", "B", blueColor},
    {"ATTR_VPMCV6", "C", cyanColor},  {"ATTR_VPMCV7", "M", magentaColor}, {"ATTR_VPMCV8", "Y", yellowColor},
    {"ATTR_VPMCV9", "K", blackColor},
};

PDE_TrayInfo::PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int32_t trayNumber, int32_t level)
    : mLevel(level), mTrayNumber(trayNumber), mTrayName(CopyOrEmpty(trayName)), mMediaName(CopyOrEmpty(mediaName)) {}

PDE_TrayInfo::~PDE_TrayInfo() {
  if (mTrayName) CFRelease(mTrayName);
  if (mMediaName) CFRelease(mMediaName);
}

PDE_TonerInfo::PDE_TonerInfo(CFStringRef name, int32_t level, int32_t colorIntensity)
    : mLevel(level), mColorIntensity(colorIntensity), mName(CopyOrEmpty(name)) {}

PDE_TonerInfo::~PDE_TonerInfo() {
  if (mName) CFRelease(mName);
}

int32_t GetTonerLevel(int32_t level, int32_t maximum) {
  // Rule order matters. Example: level 40 with maximum 80 passes every earlier test and gives 40 x
  // 100 / 80 = 50; level 3 with maximum 2 gives 150.
  if (level == -2 || level == 0) return level;
  if (level == -3) return 5;
  if (maximum == -2) return -2;
  if (maximum == -3) return 5;
  if (maximum == 0) return -2;
  // This also catches the other negative codes, such as a maximum or level of -1, which give 100.
  if (maximum < 1 || level < 1) return 100;
  const float percent = static_cast<float>(level) * 100.0f / static_cast<float>(maximum);
  // A level far above its maximum: no conversion past the type's range.
  if (percent >= 2147483647.0f) return INT32_MAX;
  return static_cast<int32_t>(percent);
}

// Example: 150 shows as 100, and -2 shows as -1.
int32_t ShownTonerPercent(int32_t level) { return level < 0 ? -1 : std::min(level, int32_t(100)); }

int32_t GetColorIntensity(CFStringRef name) {
  const ColorTableRow* row = RowOf(name);
  return row ? row->color : -1;
}

CFStringRef GetLocalizedColorName(CFStringRef name) {
  const ColorTableRow* row = RowOf(name);
  // Both results are new strings that the caller releases.
  if (!row) return CFStringCreateWithCString(nullptr, "N/F", kCFStringEncodingASCII);
  std::fprintf(stderr, "%s = %s\n", row->value, row->value);
  return CFStringCreateWithCString(nullptr, row->letter, kCFStringEncodingASCII);
}

int32_t TrayLevelPercent(int32_t current, int32_t maximum) {
  if (current == kTrayPaperPresent) return kTrayPaperPresent;
  if (current < 0) return kTrayLevelUnknown;
  if (current == 0) return 0;
  // The level is tested before the maximum: current 5 with maximum -2 is paper present, and
  // current 0 is 0 whatever the maximum.
  if (maximum < 0) return kTrayPaperPresent;
  if (maximum == 0) return 100;
  float percent = 100.0f * static_cast<float>(current) / static_cast<float>(maximum);
  if (percent > 100.0f) percent = 100.0f;
  // A tray with any paper is not empty: a few sheets of a large tray are 1%.
  return std::max(int32_t(1), static_cast<int32_t>(std::lround(percent)));
}

std::string DiagnosticText(CFStringRef text) {
  const CString utf8(text);
  // An empty conversion, whether from null or a failed conversion, gives "".
  return EscapeControlCharacters(utf8.Empty() ? "" : static_cast<const char*>(utf8));
}

void ShrinkRect(Rect* rect) {
  // A null rectangle is ignored.
  if (!rect) return;
  ++rect->top;
  ++rect->left;
  --rect->bottom;
  --rect->right;
}

}  // namespace statora
