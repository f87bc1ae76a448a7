// The status display's records of one query (PDE_TrayInfo, PDE_TonerInfo),
// the colorant table, and the rules that turn the levels a server reports
// into the percentages the display shows.
//
// The Printer MIB's supply conventions apply: -1 other, -2 a level that
// cannot be told, -3 some remaining.
#pragma once

#include <cstdint>
#include <string>

#include "platform/corefoundation.h"
#include "platform/quickdraw.h"

namespace statora {

// A tray as the display shows it. Copies the names (a null name as an empty
// one); the destructor releases them.
class PDE_TrayInfo {
 public:
  PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int32_t trayNumber, int32_t level);
  ~PDE_TrayInfo();
  PDE_TrayInfo(const PDE_TrayInfo&) = delete;
  PDE_TrayInfo& operator=(const PDE_TrayInfo&) = delete;

  // Borrowed; null only when memory ran out.
  CFStringRef GetTrayName() const { return mTrayName; }
  CFStringRef GetMediaName() const { return mMediaName; }
  // Percent, 0 to 100, or kTrayPaperPresent or kTrayLevelUnknown
  // (TrayLevelPercent).
  int32_t GetLevel() const { return mLevel; }
  // 1-based.
  int32_t GetTrayNumber() const { return mTrayNumber; }

 private:
  int32_t mLevel;
  int32_t mTrayNumber;
  CFMutableStringRef mTrayName;
  CFMutableStringRef mMediaName;
};

// A colorant supply as the display shows it: its letter, its level (a
// percentage, or -2 for one that cannot be told) and its QuickDraw colour
// (-1 for a colorant not in the table).
class PDE_TonerInfo {
 public:
  // Copies the name (a null name as an empty one).
  PDE_TonerInfo(CFStringRef name, int32_t level, int32_t colorIntensity);
  ~PDE_TonerInfo();
  PDE_TonerInfo(const PDE_TonerInfo&) = delete;
  PDE_TonerInfo& operator=(const PDE_TonerInfo&) = delete;

  CFStringRef GetTonerName() const { return mName; }
  int32_t GetLevel() const { return mLevel; }
  int32_t GetColorIntensity() const { return mColorIntensity; }

 private:
  int32_t mLevel;
  int32_t mColorIntensity;
  CFMutableStringRef mName;
};

// The colorants the display knows: the server's value, its letter, its
// classic QuickDraw colour.
struct ColorTableRow {
  const char* value;
  const char* letter;
  int32_t color;
};
inline constexpr int kColorTableRows = 7;
extern const ColorTableRow gColorTable[kColorTableRows];

// The percentage a supply shows, by the first rule that matches: a level
// of -2 or 0 is itself; -3 gives 5; a maximum of -2 gives -2, of -3 5, of 0
// -2; a maximum or level below 1 gives 100; otherwise level x 100 /
// maximum in single precision, truncated (more than 100 for a level above
// the maximum; at most INT32_MAX).
int32_t GetTonerLevel(int32_t level, int32_t maximum);
// What a supply's bar, label and summary show of a GetTonerLevel
// percentage: at most 100, and -1 for a level that cannot be told (below 0).
int32_t ShownTonerPercent(int32_t level);
// The QuickDraw colour of the colorant value (exact comparison, table
// order); -1 when it is not in the table.
int32_t GetColorIntensity(CFStringRef name);
// A new string with the colorant value's letter, or "N/F" when it is not in
// the table; a match is written to standard error. The caller releases it.
CFStringRef GetLocalizedColorName(CFStringRef name);
// What a tray shows in place of a percentage: paper that the server counts
// as some remaining (level -3, or a level above 0 of a capacity it cannot
// tell), and a level it cannot tell (-1, -2 and any other below 0). Neither
// is an empty tray.
inline constexpr int32_t kTrayPaperPresent = -3;
inline constexpr int32_t kTrayLevelUnknown = -2;
// The percentage a tray shows: 100 x current / maximum in single precision,
// rounded half away from zero, at least 1 for a level above 0 and at most
// 100 (a level above the maximum is a full tray; a maximum of 0 gives 100
// for a level above 0). A level of 0 is 0 whatever the maximum, and only
// that level is 0. kTrayPaperPresent for a level of -3 or a level above 0
// of a maximum below 0; kTrayLevelUnknown for any other level below 0.
int32_t TrayLevelPercent(int32_t current, int32_t maximum);
// A server text as the pane's diagnostic lines on standard error show it:
// UTF-8 with its control characters escaped (EscapeControlCharacters), ""
// for null.
std::string DiagnosticText(CFStringRef text);
// A rectangle's inside: one pixel in from each side.
void ShrinkRect(Rect* rect);

}  // namespace statora
