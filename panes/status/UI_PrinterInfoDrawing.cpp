// The display's drawing: the tray and toner bars with QuickDraw, their
// labels, the status icon and text, with the results held under the results
// mutex by the caller (UI_PrinterInfo::Initialize and UpdateUI).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "PrinterInfoResults.h"
#include "StatusLock.h"
#include "UI_PrinterInfo.h"
#include "platform/cfowned.h"
#include "platform/system/gestalt.h"
#include "plugin/PDEBundle.h"
#include "ui/ControlUtils.h"

namespace statora {

namespace {

// Sixteen-bit RGB colours: the grey is a bar's empty part and the near-white is a tray's paper.
constexpr RGBColor cGrayColor = {0xC000, 0xC000, 0xC000};
constexpr RGBColor cRedColor = {0xFF00, 0, 0};
constexpr RGBColor cTrayFillColor = {0xFF00, 0xFF00, 0xFF00};
// The badge of a tray whose level the server cannot tell: neither the
// warning red nor the black of a tray with paper.
constexpr RGBColor cUnknownBadgeColor = {0x8000, 0x8000, 0x8000};

// Justification values for ControlFontStyleRec.just: 1 centres and -1 flushes right.
constexpr SInt16 kJustCentre = 1;
constexpr SInt16 kJustRight = -1;

// Builds a control font style whose flags choose which of the other fields the control uses;
// fields not passed stay zero.
ControlFontStyleRec Style(SInt16 flags, SInt16 font, SInt16 size, SInt16 style, SInt16 just, RGBColor fore = {}) {
  ControlFontStyleRec record{};
  record.flags = flags;
  record.font = font;
  record.size = size;
  record.style = style;
  record.just = just;
  record.foreColor = fore;
  return record;
}

const ControlFontStyleRec cFontSmallSystemFont = Style(kControlUseFontMask, kControlFontSmallSystemFont, 0, 0, 0);
// Sets no font mask, so the label keeps its own font and only takes size 11 and right alignment.
const ControlFontStyleRec cFontSmallSystemFontFlushRight =
    Style(kControlUseSizeMask | kControlUseJustMask, 0, 11, 0, kJustRight);
// The 8-point variant for level labels, chosen by WantsSmallLevelLabels.
const ControlFontStyleRec cFontSmallSystemFontFlushRight102 = Style(
    kControlUseFontMask | kControlUseSizeMask | kControlUseJustMask, kControlFontSmallSystemFont, 8, 0, kJustRight);
const ControlFontStyleRec cFontSmallSystemFontCentered =
    Style(kControlUseFontMask | kControlUseJustMask, kControlFontSmallSystemFont, 0, 0, kJustCentre);
const ControlFontStyleRec cFontSmallSystemFontCenteredRed =
    Style(kControlUseFontMask | kControlUseForeColorMask | kControlUseJustMask, kControlFontSmallSystemFont, 0, 0,
          kJustCentre, cRedColor);
// Applies face normal (plain) with the face mask, so any face the control had is replaced by plain
// 13-point text.
const ControlFontStyleRec cFontSystemFontCenteredBold =
    Style(kControlUseFaceMask | kControlUseSizeMask | kControlUseJustMask, 0, 13, normal, kJustCentre);
const ControlFontStyleRec cFontSystemFontBold = Style(kControlUseFaceMask | kControlUseSizeMask, 0, 13, normal, 0);
const ControlFontStyleRec cFontSystemFontBoldRed =
    Style(kControlUseFaceMask | kControlUseSizeMask | kControlUseForeColorMask, 0, 13, normal, 0, cRedColor);

// Header controls {'StaT', id}. 1002 (status text) and 1004 (hidden-toner notice) are styled
// elsewhere.
constexpr SInt32 kHeaders[] = {1000, 1001, 1003};
constexpr OSType kHeaderSignature = FOUR_CHAR_CODE("StaT");

// A localized text of the default strings table in the application's
// encoding ("" when there is none).
void Localized(CFStringRef key, char (&text)[256]) {
  // Cleared first so that a failed lookup leaves an empty string, not stale bytes.
  text[0] = '\0';
  PDEBundle::GetLocalizedString(key, text, sizeof text);
}

// Tolerates a null control, so callers can pass the result of Control() straight in.
void SetStyle(ControlRef control, const ControlFontStyleRec& style) {
  if (control) SetControlFontStyle(control, &style);
}

// Draws the control at once rather than waiting for the window's next update.
void ShowAndDraw(ControlRef control) {
  if (!control) return;
  ShowControl(control);
  Draw1Control(control);
}

// Whether the system version asks for the small flush-right style of
// 10.2's labels: both of its bits 0x1000 and 0x0020 set.
bool WantsSmallLevelLabels() {
  // A failed Gestalt call gives false, so the labels fall back to the 11-point style.
  long version = 0;
  return Gestalt(gestaltSystemVersion, &version) == noErr && (version & 0x1000) != 0 && (version & 0x0020) != 0;
}

// A bold question mark in black, centred in the rectangle.
void DrawQuestionMark(const Rect& rect) {
  ForeColor(blackColor);
  TextFace(bold);
  TextSize(14);
  FontInfo font;
  GetFontInfo(&font);
  const char mark = '?';
  const int width = TextWidth(&mark, 0, 1);
  // The mark stands on the baseline about three quarters of the ascent high.
  const int inkHeight = font.ascent * 3 / 4;
  // Example: rect {0,0,16,66}, width 8, ascent 12: ink 9, x = (0+66-8)/2 = 29, baseline =
  // 16-(16-9)/2 = 13.
  MoveTo(SInt16((rect.left + rect.right - width) / 2), SInt16(rect.bottom - (rect.bottom - rect.top - inkHeight) / 2));
  DrawText(&mark, 0, 1);
  // Restores plain face and size 0 (the port's default) so later text drawing is unaffected.
  TextFace(normal);
  TextSize(0);
}

}  // namespace

void UI_PrinterInfo::EraseControlArea(const ControlID& id) {
  // A missing control erases nothing; otherwise its bounds are erased with the window's port set
  // for the scope.
  ControlRef control = Control(id);
  if (!control) return;
  Rect bounds;
  GetControlBounds(control, &bounds);
  DrawingPort port(mWindow);
  EraseRect(&bounds);
}

// With toner hidden only the notice's bounds are cleared; otherwise it is the toner area.
void UI_PrinterInfo::EraseToner() { EraseControlArea(mHideToner ? kTonerHiddenID : kTonerAreaID); }

void UI_PrinterInfo::EraseTrays() { EraseControlArea(kTrayAreaID); }

// ---- Trays --------------------------------------------------------------------

void UI_PrinterInfo::DrawTrays() {
  // Erased first so that bars of an earlier query with more trays do not stay on screen. The
  // labels are not hidden here.
  EraseTrays();
  ControlRef area = Control(kTrayAreaID);
  if (!area) return;
  DrawingPort port(mWindow);
  PenSize(1, 1);
  // In bin-paper-level mode the bars sit right of their recorded place,
  // also on the first drawing.
  if (mBinPaperLevel) MoveControl(area, SInt16(mTrayArea.left + kBinPaperShift), mTrayArea.top);
  Rect bounds;
  GetControlBounds(area, &bounds);
  // Bounded by both the result count and kMaxTrays; a null slot leaves its row blank.
  for (int32_t slot = 0; slot < mResults.trayCount && slot < kMaxTrays; ++slot) {
    const PDE_TrayInfo* tray = mResults.trays[size_t(slot)].get();
    if (tray) DrawTrayBar(slot, *tray, bounds.left, bounds.top);
  }
  // Resets the pen and colour for whatever draws next in this port.
  PenNormal();
  ForeColor(blackColor);
}

void UI_PrinterInfo::DrawTrayBar(int32_t slot, const PDE_TrayInfo& tray, SInt16 areaLeft, SInt16 areaTop) {
  // Example: areaTop 100, pitch 27, slot 2: bottom 171, bar {151,left,171,left+70}, badge
  // {159,left,174,left+105}. The bar is drawn over the badge's left part, leaving the badge's
  // right end for the tray digit.
  const SInt16 bottom = SInt16(areaTop + 17 + mTrayPitch * slot);
  const SInt16 left = SInt16(areaLeft + 2);
  const Rect bar = {SInt16(bottom - 20), left, bottom, SInt16(left + 70)};
  const Rect badge = {SInt16(bottom - 12), left, SInt16(bottom + 3), SInt16(left + 105)};
  // Paper present or a level not known: no warning.
  const bool known = tray.GetLevel() >= 0;
  // Clamped to 100. A negative level becomes 0 and never triggers the red warning.
  const int32_t level = known ? std::min(tray.GetLevel(), int32_t(100)) : 0;

  // Badge colours: grey for kTrayLevelUnknown, red for a known level below 10 (0 included), black
  // for anything else, including other negative values.
  if (tray.GetLevel() == kTrayLevelUnknown)
    RGBForeColor(&cUnknownBadgeColor);
  else
    ForeColor(known && level < 10 ? redColor : blackColor);
  PaintRect(&badge);
  ForeColor(whiteColor);
  TextFace(bold);
  TextSize(10);
  MoveTo(SInt16(badge.left + 95), SInt16(badge.bottom - 3));
  // The tray's digit: slot 0 shows '1'.
  const char digit = char('1' + slot);
  DrawText(&digit, 0, 1);
  TextFace(normal);
  TextSize(0);

  ForeColor(blackColor);
  FrameRect(&bar);
  Rect inside = bar;
  ShrinkRect(&inside);
  if (tray.GetLevel() == kTrayLevelUnknown) {
    // Neither an empty tray's grey nor paper: a blank bar that asks.
    ForeColor(whiteColor);
    PaintRect(&inside);
    DrawQuestionMark(inside);
  } else {
    RGBForeColor(&cGrayColor);
    PaintRect(&inside);
    // Paper the server does not count is some paper: half a tray.
    const int32_t paper = tray.GetLevel() == kTrayPaperPresent ? 50 : level;
    if (paper > 0) {
      // Any paper shows at least its bottom row.
      const SInt16 fillTop = std::min(
          SInt16(static_cast<float>(bottom - 1) - 17.0f * static_cast<float>(paper) / 100.0f), SInt16(bottom - 3));
      const Rect fill = {fillTop, SInt16(left + 2), SInt16(bottom - 2), SInt16(left + 68)};
      RGBForeColor(&cTrayFillColor);
      PaintRect(&fill);
      RGBForeColor(&cGrayColor);
      // Grey lines every second row from fillTop+1 stripe the fill like stacked sheets.
      for (SInt16 row = SInt16(fillTop + 1); row < bottom - 2; row = SInt16(row + 2)) {
        MoveTo(SInt16(left + 2), row);
        LineTo(SInt16(left + 68), row);
      }
    }
  }
  // Labels are set and drawn right after each bar, so only trays that have a bar get labels.
  AddTrayLabels(slot);
}

void UI_PrinterInfo::AddTrayLabels(int32_t slot) {
  if (slot < 0 || slot >= kMaxTrays) return;
  const PDE_TrayInfo* tray = mResults.trays[size_t(slot)].get();
  ControlRef title = Control(0, kTrayTitleBase + slot);
  ControlRef levelLabel = Control(0, kTrayLevelBase + slot);
  // A missing tray or either label control skips the labels and leaves their old text.
  if (!tray || !title || !levelLabel) return;

  // The title reads "Name (Media)" and is also written to standard error.
  CFOwned<CFMutableStringRef> text(CFStringCreateMutable(nullptr, 0));
  if (!text) return;
  CFStringAppend(text, tray->GetTrayName());
  CFStringAppend(text, CFSTR(" ("));
  CFStringAppend(text, tray->GetMediaName());
  CFStringAppend(text, CFSTR(")"));
  std::fprintf(stderr, "%s\n", DiagnosticText(text).c_str());

  // A level not known shows nothing, paper present no percentage.
  char level[256] = "";
  const int32_t percent = tray->GetLevel();
  // Example: level 75 gives "75%", 5 gives " 5%" (width 2), 0 gives "0%". In bin mode, 0 gives
  // "Tray Empty" and any level other than 0 or kTrayLevelUnknown gives "Paper Loaded". Unknown,
  // and paper present outside bin mode, stay empty.
  if (percent == 0) {
    if (mBinPaperLevel)
      Localized(CFSTR("Tray Empty"), level);
    else
      std::snprintf(level, sizeof level, "0%%");
  } else if (percent != kTrayLevelUnknown) {
    if (mBinPaperLevel)
      Localized(CFSTR("Paper Loaded"), level);
    else if (percent > 0)
      std::snprintf(level, sizeof level, "%2.0d%%", static_cast<int>(percent));
  }

  SetStyle(title, cFontSmallSystemFont);
  SetStyle(levelLabel, WantsSmallLevelLabels() ? cFontSmallSystemFontFlushRight102 : cFontSmallSystemFontFlushRight);
  if (mBinPaperLevel) {
    // Every tray's title gets tray 1's recorded left+53 and right edge, keeping its own top and
    // tray 1's height. Example: recorded {10,20,26,120} gives left 73, right 120.
    Rect moved = {mTrayTitle0.top, SInt16(mTrayTitle0.left + kBinPaperShift), mTrayTitle0.bottom, mTrayTitle0.right};
    Rect titleBounds;
    GetControlBounds(title, &titleBounds);
    moved.top = titleBounds.top;
    moved.bottom = SInt16(titleBounds.top + (mTrayTitle0.bottom - mTrayTitle0.top));
    SetControlBounds(title, &moved);
    Rect levelBounds;
    GetControlBounds(levelLabel, &levelBounds);
    // The width is recomputed from tray 1's recorded width, so redrawing does not widen the label
    // again.
    levelBounds.right = SInt16(levelBounds.left + (mTrayLevel0.right - mTrayLevel0.left) + kBinPaperShift);
    SetControlBounds(levelLabel, &levelBounds);
  }
  ControlUtils::SetControlTitleTruncated(title, CFStringRef(text));
  ControlUtils::SetControlTitle(levelLabel, level);
  ShowAndDraw(title);
  ShowAndDraw(levelLabel);
}

// ---- Toner ----------------------------------------------------------------------

void UI_PrinterInfo::DrawToner() {
  // The toner area must exist even when toner is hidden, since the notice is placed relative to
  // it.
  EraseToner();
  ControlRef area = Control(kTonerAreaID);
  if (!area) return;
  Rect bounds;
  GetControlBounds(area, &bounds);
  DrawingPort port(mWindow);
  PenSize(1, 1);
  if (mHideToner) {
    if (ControlRef notice = Control(kTonerHiddenID)) {
      Rect noticeBounds;
      GetControlBounds(notice, &noticeBounds);
      const int width = noticeBounds.right - noticeBounds.left;
      // Centred in the area minus its 2-pixel margin. Example: area 10..210, notice 100 wide: 12 +
      // (198-100)/2 = 61, top aligned with the area.
      const int left = bounds.left + 2 + ((bounds.right - (bounds.left + 2)) - width) / 2;
      MoveControl(notice, SInt16(left), bounds.top);
      ShowAndDraw(notice);
    }
    return;
  }
  for (int32_t slot = 0; slot < mResults.tonerCount && slot < kMaxColorants; ++slot) {
    const PDE_TonerInfo* toner = mResults.toner[size_t(slot)].get();
    if (toner) DrawTonerBar(slot, *toner, bounds.left, bounds.bottom);
  }
  PenNormal();
  ForeColor(blackColor);
}

void UI_PrinterInfo::DrawTonerBar(int32_t slot, const PDE_TonerInfo& toner, SInt16 areaLeft, SInt16 areaBottom) {
  // Bars are 15 wide and 25 apart. Example: slot 3, area left 10: x 87..102, bottom 5 above the
  // area's bottom, 78 tall.
  const SInt16 left = SInt16(areaLeft + 2 + 25 * slot);
  const SInt16 bottom = SInt16(areaBottom - 5);
  const Rect frame = {SInt16(bottom - 78), left, bottom, SInt16(left + 15)};
  const int32_t level = toner.GetLevel();
  ForeColor(blackColor);
  FrameRect(&frame);
  Rect inside = frame;
  ShrinkRect(&inside);
  // An unknown level (below 0) is shown blank, not as a warning.
  if (level >= 0 && level <= 10)
    ForeColor(redColor);
  else
    RGBForeColor(&cGrayColor);
  PaintRect(&inside);
  if (level > 0) {
    // A level above the maximum fills the bar, no more.
    const float shown = static_cast<float>(ShownTonerPercent(level));
    // Example: bottom 195, shown 40: fillTop = 194-30 = 164, fill 164..193.
    const SInt16 fillTop = SInt16(static_cast<float>(bottom - 1) - 75.0f * (shown / 100.0f));
    const Rect fill = {fillTop, SInt16(left + 2), SInt16(bottom - 2), SInt16(frame.right - 2)};
    // The toner's value is passed to ForeColor, so the fill uses a QuickDraw colour.
    ForeColor(toner.GetColorIntensity());
    PaintRect(&fill);
  }
  AddTonerLabels(slot);
}

void UI_PrinterInfo::AddTonerLabels(int32_t slot) {
  if (slot < 0 || slot >= kMaxColorants) return;
  const PDE_TonerInfo* toner = mResults.toner[size_t(slot)].get();
  ControlRef levelLabel = Control(0, kTonerLevelBase + slot);
  ControlRef letter = Control(0, kTonerLetterBase + slot);
  if (!toner || !levelLabel || !letter) return;
  const int32_t level = toner->GetLevel();
  // Red for the same 0..10 range that paints the bar red.
  SetStyle(levelLabel, level >= 0 && level <= 10 ? cFontSmallSystemFontCenteredRed : cFontSmallSystemFontCentered);
  SetStyle(letter, cFontSmallSystemFontCentered);
  // The percentage the bar shows (at most 100, so it fits); blank when not
  // known.
  char text[16] = " ";
  if (const int32_t shown = ShownTonerPercent(level); shown >= 0) std::snprintf(text, sizeof text, "%d", int(shown));
  ControlUtils::SetControlTitle(levelLabel, text);
  ControlUtils::SetControlTitle(letter, toner->GetTonerName());
  ShowAndDraw(levelLabel);
  ShowAndDraw(letter);
}

// ---- Status, icons, headers -----------------------------------------------------

void UI_PrinterInfo::DumpStatus(const char* firstMessage, const char* secondMessage) {
  ControlRef text = Control(kStatusTextID);
  // Bold black is reset on every call, so a red warning does not persist into the next status.
  SetStyle(text, cFontSystemFontBold);
  char notReached[256] = "";
  const char* shown = "";
  if (!mResults.ended) {
    // No answer yet: nothing of an earlier query stays.
    HideIconControls();
  } else if (!mResults.connected) {
    DisplayIcon(kIconNotConnected);
    Localized(CFSTR("Printer Not Reached"), notReached);
    shown = notReached;
  } else {
    // A non-empty second message is a warning. An empty or null one shows the first message with
    // the ready icon.
    const bool warning = secondMessage && *secondMessage;
    DisplayIcon(warning ? kIconMessage : kIconReady);
    if (warning) SetStyle(text, cFontSystemFontBoldRed);
    shown = warning ? secondMessage : (firstMessage ? firstMessage : "");
  }
  // The icon is updated even when the text control is missing.
  if (!text) return;
  ControlUtils::SetControlTitleTruncated(text, shown);
  Draw1Control(text);
}

void UI_PrinterInfo::DisplayIcon(SInt32 number) {
  // Hides all four first, so at most one icon shows.
  HideIconControls();
  if (ControlRef icon = Control(kIconSignature, number)) ShowAndDraw(icon);
}

void UI_PrinterInfo::HideIconControls() {
  // Icon ids 1000 to 1003 inclusive.
  for (SInt32 id = kIconMessage; id <= kIconReady; ++id)
    if (ControlRef icon = Control(kIconSignature, id)) HideControl(icon);
}

void UI_PrinterInfo::HideTrayControls() {
  // Hides every slot up to kMaxTrays, not just those of the last results.
  for (int32_t slot = 0; slot < kMaxTrays; ++slot) {
    if (ControlRef title = Control(0, kTrayTitleBase + slot)) HideControl(title);
    if (ControlRef level = Control(0, kTrayLevelBase + slot)) HideControl(level);
  }
}

void UI_PrinterInfo::HideCMYKControls() {
  for (int32_t slot = 0; slot < kMaxColorants; ++slot) {
    if (ControlRef level = Control(0, kTonerLevelBase + slot)) HideControl(level);
    if (ControlRef letter = Control(0, kTonerLetterBase + slot)) HideControl(letter);
  }
}

void UI_PrinterInfo::AdjustFontForHeaders() {
  for (SInt32 id : kHeaders) {
    ControlRef header = Control(kHeaderSignature, id);
    if (!header) continue;
    // Only header 1003 is left-aligned; the others are centred.
    SetStyle(header, id == 1003 ? cFontSystemFontBold : cFontSystemFontCenteredBold);
    Draw1Control(header);
  }
}

void UI_PrinterInfo::EnableRefreshButton(bool on) {
  ControlRef refresh = Control(kRefreshButtonID);
  // A missing button is ignored.
  if (!refresh) return;
  if (on)
    EnableControl(refresh);
  else
    DisableControl(refresh);
}

}  // namespace statora
