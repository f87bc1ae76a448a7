// The expert-colour dialog's flow diagram: the 'Line' user panes, their
// layout after binding and their drawing from the dialog's state.
#include "ExpertColorKeywords.h"
#include "PigmoraItem.h"
#include "PigmoraText.h"
#include "UI_ExpertColor.h"
#include "platform/cfowned.h"

namespace {

// Pens: a path that is on, and one that is off (white).
constexpr ThemeBrush kActiveBrush = 19;
constexpr ThemeBrush kInactiveBrush = -4;
constexpr SInt16 kPenDepth = 16;
// Thickness of a line and of an arrow's band.
constexpr SInt16 kLineThickness = 5;
constexpr SInt16 kArrowThickness = 15;
// Space between an option's control and the arrow leaving it.
constexpr SInt16 kArrowGap = 4;

Rect R(int top, int left, int bottom, int right) {
  return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// The rectangle narrowed across to a centred band of that thickness when it
// is thicker.
Rect Band(Rect r, SInt16 thickness, bool horizontal) {
  if (horizontal) {
    const int height = r.bottom - r.top;
    if (height > thickness) {
      r.top = SInt16(r.top + (height - thickness) / 2);
      r.bottom = SInt16(r.top + thickness);
    }
  } else {
    const int width = r.right - r.left;
    if (width > thickness) {
      r.left = SInt16(r.left + (width - thickness) / 2);
      r.right = SInt16(r.left + thickness);
    }
  }
  return r;
}

void PaintPolygon(std::initializer_list<Point> points) {
  PolyHandle poly = OpenPoly();
  bool first = true;
  for (const Point& p : points) {
    if (first)
      MoveTo(p.h, p.v);
    else
      LineTo(p.h, p.v);
    first = false;
  }
  ClosePoly();
  if (poly) {
    PaintPoly(poly);
    KillPoly(poly);
  }
}

Point P(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

void DrawLocalizedText(Rect rect, const char* key) {
  CFOwned<CFStringRef> text(pigmora::CopyLocalizedString(key));
  UI_ExpertColor::DrawText(rect, text.get());
}

}  // namespace

// ---- Primitives ------------------------------------------------------------------

void UI_ExpertColor::DrawHorizontalLine(Rect rect) {
  const Rect band = Band(rect, kLineThickness, true);
  PaintRect(&band);
}

void UI_ExpertColor::DrawVerticalLine(Rect rect) {
  const Rect band = Band(rect, kLineThickness, false);
  PaintRect(&band);
}

void UI_ExpertColor::DrawHorizontalArrow(Rect rect) {
  const Rect r = Band(rect, kArrowThickness, true);
  PaintPolygon({P(r.left, r.top + 5), P(r.right - 7, r.top + 5), P(r.right - 7, r.top), P(r.right, r.top + 7),
                P(r.right - 7, r.bottom), P(r.right - 7, r.bottom - 5), P(r.left, r.bottom - 5),
                P(r.left, r.top + 5)});
}

void UI_ExpertColor::DrawVerticalArrow(Rect rect, bool up) {
  const Rect r = Band(rect, kArrowThickness, false);
  if (up)
    PaintPolygon({P(r.left + 5, r.bottom), P(r.right - 5, r.bottom), P(r.right - 5, r.top + 7), P(r.right, r.top + 7),
                  P(r.left + 7, r.top), P(r.left, r.top + 7), P(r.left + 5, r.top + 7), P(r.left + 5, r.bottom)});
  else
    PaintPolygon({P(r.left + 5, r.top), P(r.right - 5, r.top), P(r.right - 5, r.bottom - 7),
                  P(r.right, r.bottom - 7), P(r.left + 7, r.bottom), P(r.left, r.bottom - 7),
                  P(r.left + 5, r.bottom - 7), P(r.left + 5, r.top)});
}

void UI_ExpertColor::DrawText(Rect rect, CFStringRef text) {
  if (text) DrawThemeTextBox(text, kThemeSmallSystemFont, kThemeStateActive, false, &rect, teCenter, nullptr);
}

void UI_ExpertColor::DrawEPSText(Rect rect) { DrawLocalizedText(rect, kEPSTitle); }

void UI_ExpertColor::DrawOtherFormatsText(Rect rect) { DrawLocalizedText(rect, kOtherFormatsTitle); }

void UI_ExpertColor::SetPathPen(bool on) { SetThemePen(on ? kActiveBrush : kInactiveBrush, kPenDepth, true); }

// ---- The line panes ----------------------------------------------------------------

void UI_ExpertColor::InitializeLineHandlers() {
  if (!mArrowDrawProc) mArrowDrawProc = NewControlUserPaneDrawUPP(PigmoraDrawArrorProc);
  if (!mLineRects) mLineRects = std::make_unique<Rect[]>(kLineCount + 1);
  for (int n = 1; n <= kLineCount; ++n) {
    ControlRef line = getControlByID(kLineSignature, n);
    if (!line) continue;
    GetControlBounds(line, &mLineRects[n]);
    SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof mArrowDrawProc, &mArrowDrawProc);
    SetControlReference(line, this);
  }
  for (int n : {101, 102})
    if (ControlRef line = getControlByID(kLineSignature, n))
      SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof mArrowDrawProc,
                     &mArrowDrawProc);
}

Rect UI_ExpertColor::lineRect(int n) const {
  return mLineRects && n >= 1 && n <= kLineCount ? mLineRects[n] : Rect{};
}

void UI_ExpertColor::PigmoraDrawArrorProc(ControlRef control, ControlPartCode) {
  // The panes 1 to 24 carry their dialog; the text panes draw for gPGUI.
  auto* dialog = static_cast<UI_ExpertColor*>(GetControlReference(control));
  if (!dialog) dialog = gPGUI;
  if (dialog) dialog->DrawLineProc(control);
}

void UI_ExpertColor::DrawLineProc(ControlRef control) {
  ControlID id{};
  if (!mWindow || GetControlID(control, &id) != noErr) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(mWindow);
  Rect bounds{};
  GetControlBounds(control, &bounds);
  DrawLine(int(id.id), bounds);
  SetPort(saved);
}

void UI_ExpertColor::DrawLine(int n, Rect b) {
  const bool blackOverprint = mPureBlackOn && mBlackOverprintOn;
  switch (n) {
    case 1:
    case 2:
      SetPathPen(true);
      DrawHorizontalArrow(b);
      break;
    case 3:
      SetPathPen(mRGBOutputPath);
      DrawHorizontalLine(b);
      break;
    case 4:
      SetPathPen(mRGBOutputPath);
      DrawHorizontalLine(R(b.top, b.left, b.top + 5, b.right - 5));
      DrawVerticalArrow(R(b.top, b.right - 15, b.bottom - 5, b.right), false);
      break;
    case 23:
      SetPathPen(mRGBOutputPath);
      DrawVerticalArrow(b, false);
      break;
    case 5:
    case 6:
    case 7:
    case 101:
    case 102:
      if (!mRGBSourceNone) {
        EraseRect(&b);
        break;
      }
      SetPathPen(true);
      if (n == 5) DrawVerticalLine(b);
      if (n == 6) DrawHorizontalLine(b);
      if (n == 7) DrawVerticalArrow(b, false);
      if (n == 101) DrawEPSText(b);
      if (n == 102) DrawOtherFormatsText(b);
      break;
    case 8:
      SetPathPen(mRGBSimulationPath);
      if (mServerMode)
        DrawVerticalArrow(b, false);
      else
        DrawVerticalLine(b);
      break;
    case 9:
      SetPathPen(mRGBSimulationPath);
      DrawHorizontalLine(b);
      break;
    case 10:
      SetPathPen(mRGBSimulationPath);
      DrawVerticalLine(R(b.top, b.left, b.bottom - 5, b.left + 5));
      DrawHorizontalArrow(R(b.bottom - 15, b.left, b.bottom, b.right));
      break;
    case 22:
      SetPathPen(mRGBSimulationPath);
      DrawVerticalLine(b);
      break;
    case 11:
    case 12:
    case 13:
      EraseRect(&b);
      SetPathPen(true);
      DrawHorizontalArrow(b);
      break;
    case 14: {
      SetPathPen(true);
      DrawVerticalLine(R(b.top, b.left, b.bottom, b.left + 5));
      const int top = b.top + (b.bottom - b.top - 15) / 2;
      DrawHorizontalArrow(R(top, b.left + 5, top + 15, b.right));
      break;
    }
    case 15:
      if (mSpotColorsOn) {
        EraseRect(&b);
        SetPathPen(true);
        DrawHorizontalArrow(b);
      } else {
        SetPathPen(true);
        DrawHorizontalLine(R(b.bottom - 10, b.left, b.bottom - 5, b.left + 15));
        DrawVerticalLine(R(b.top + 5, b.left + 10, b.bottom - 5, b.left + 15));
        DrawHorizontalArrow(R(b.top, b.left + 15, b.top + 15, b.right));
      }
      break;
    case 16:
      if (mSpotColorsOn) EraseRect(&b);
      SetPathPen(mSpotColorsOn);
      DrawHorizontalArrow(b);
      break;
    case 17:
    case 19:
    case 21:
      EraseRect(&b);
      SetPathPen(mPureBlackOn);
      if (n == 17) DrawHorizontalArrow(b);
      if (n == 19) DrawHorizontalLine(b);
      if (n == 21) {
        DrawHorizontalLine(R(b.bottom - 5, b.left, b.bottom, b.right - 5));
        DrawVerticalArrow(R(b.top + 5, b.right - 15, b.bottom, b.right), true);
      }
      break;
    case 18:
      EraseRect(&b);
      SetPathPen(blackOverprint);
      DrawVerticalLine(R(b.top, b.left, b.bottom - 5, b.left + 5));
      DrawHorizontalArrow(R(b.bottom - 15, b.left, b.bottom, b.right));
      break;
    case 20:
      EraseRect(&b);
      SetPathPen(blackOverprint);
      DrawHorizontalLine(R(b.bottom - 10, b.left, b.bottom - 5, b.right - 5));
      DrawVerticalArrow(R(b.top, b.right - 15, b.bottom - 5, b.right), true);
      break;
    default:
      SetPathPen(true);
      EraseRect(&b);
      PaintRect(&b);
      break;
  }
}

void UI_ExpertColor::ShowUIArrow(int n) {
  if (ControlRef line = getControlByID(kLineSignature, n)) SetControlVisibility(line, true, true);
}

void UI_ExpertColor::HideUIArrow(int n) {
  if (ControlRef line = getControlByID(kLineSignature, n)) SetControlVisibility(line, false, true);
}

void UI_ExpertColor::setControlRect(int n, bool erase) {
  ControlRef line = getControlByID(kLineSignature, n);
  if (!line || !mLineRects || n < 1 || n > kLineCount) return;
  if (erase) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(mWindow);
    Rect current{};
    GetControlBounds(line, &current);
    EraseRect(&current);
    SetPort(saved);
  }
  SetControlBounds(line, &mLineRects[n]);
}

void UI_ExpertColor::joinDialogArrows(int a, int b, bool arrow, bool horizontal) {
  ControlRef first = getControlByID(kLineSignature, a);
  ControlRef second = getControlByID(kLineSignature, b);
  if (!first || !second || !mLineRects || a < 1 || a > kLineCount || b < 1 || b > kLineCount) return;
  SetControlBounds(first, &mLineRects[a]);
  Rect joined{};
  UnionRect(&mLineRects[a], &mLineRects[b], &joined);
  const SInt16 thickness = arrow ? kArrowThickness : kLineThickness;
  const int across = horizontal ? joined.bottom - joined.top : joined.right - joined.left;
  if (across != thickness) {
    if (horizontal) {
      joined.top = SInt16(joined.top + (across - thickness) / 2);
      joined.bottom = SInt16(joined.top + thickness);
    } else {
      joined.left = SInt16(joined.left + (across - thickness) / 2);
      joined.right = SInt16(joined.left + thickness);
    }
  }
  SetControlBounds(second, &joined);
}

bool UI_ExpertColor::adjustArrowWidth(SInt32 controlNumber, int n) {
  ControlRef control = mServerMode ? getControlByID(kBidiSignature, controlNumber) : nullptr;
  if (!control) control = getControlByID(kPigmoraSignature, controlNumber);
  ControlRef line = getControlByID(kLineSignature, n);
  if (!control || !line) return false;
  Rect c{}, l{};
  GetControlBounds(control, &c);
  GetControlBounds(line, &l);
  const SInt16 start = SInt16(c.right + kArrowGap);
  if (c.left > l.left || l.left == start) return false;
  l.left = start;
  SetControlBounds(line, &l);
  return true;
}

// ---- Layout after binding ---------------------------------------------------------------

void UI_ExpertColor::initializeUIControl(PigmoraItem* item, ControlRef) {
  if (!item) return;
  switch (item->getKeywordIndex()) {
    case kRGBOverrideIndex:
      adjustArrowWidth(201, 2);
      break;
    case kColorRendDictIndex:
      adjustArrowWidth(202, 3);
      break;
    case kSimulationIndex:
      if (!mServerMode) {
        setControlRect(12, true);
        adjustArrowWidth(203, 12);
      }
      break;
    case kSimSpeedIndex:
      setControlRect(13, true);
      adjustArrowWidth(206, 13);
      break;
    case kSpotColorsIndex:
      adjustArrowWidth(207, 16);
      break;
    case kPureBlackIndex:
      adjustArrowWidth(208, 19);
      break;
    case kBlkOverprintIndex:
      ShowUIArrow(18);
      ShowUIArrow(20);
      adjustArrowWidth(210, 20);
      break;
    case kBlkOvpCtrlIndex:
      ShowUIArrow(18);
      ShowUIArrow(20);
      adjustArrowWidth(212, 20);
      break;
    default:
      break;
  }
}

void UI_ExpertColor::adjustHiddenControls() {
  for (int k = 1; k <= kBlkOvpCtrlIndex; ++k) {
    ControlRef control = getPigmoraUIControl(k);
    if (!control) continue;
    const bool hidden = !IsControlVisible(control);
    const bool overprint = k == kBlkOverprintIndex || k == kBlkOvpCtrlIndex;
    if (mServerMode) {
      if (overprint) {
        if (mOverprintSeen) {
          ShowUIArrow(18);
          ShowUIArrow(20);
        } else {
          HideUIArrow(18);
          HideUIArrow(20);
        }
      } else if (k == kSimSpeedIndex) {
        joinDialogArrows(12, 13, true, true);
        HideUIArrow(12);
        adjustArrowWidth(203, 13);
      } else if (k == kRGBSepIndex && hidden) {
        for (int n : {22, 8, 9, 10, 23}) HideUIArrow(n);
        joinDialogArrows(23, 4, true, false);
      } else if (k == kRGBSepIndex) {
        ShowUIArrow(23);
        ShowUIArrow(22);
        for (int n : {23, 4, 8}) setControlRect(n, true);
      }
    } else if (hidden) {
      if (overprint && !mOverprintSeen) {
        HideUIArrow(18);
        HideUIArrow(20);
      } else if (k == kSimSpeedIndex) {
        adjustArrowWidth(203, 13);
        joinDialogArrows(12, 13, true, true);
      }
    } else if (k == kSimSpeedIndex) {
      ShowUIArrow(12);
    } else if (k == kRGBSepIndex) {
      joinDialogArrows(23, 4, true, false);
      joinDialogArrows(22, 8, false, false);
      HideUIArrow(23);
      HideUIArrow(22);
    }
  }
}
