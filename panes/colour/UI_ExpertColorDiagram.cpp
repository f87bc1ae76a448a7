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
  mLinesShownFirst.reset();
  for (int n = 1; n <= kLineCount; ++n) {
    ControlRef line = getControlByID(kLineSignature, n);
    if (!line) continue;
    GetControlBounds(line, &mLineRects[n]);
    mLinesShownFirst[size_t(n)] = IsControlVisible(line);
    SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof mArrowDrawProc, &mArrowDrawProc);
    SetControlReference(line, this);
  }
  for (int n : {101, 102})
    if (ControlRef line = getControlByID(kLineSignature, n))
      SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof mArrowDrawProc,
                     &mArrowDrawProc);
  // The black overprint control's own place, for when black overprint is
  // there too.
  for (int i = 0; i < 2; ++i)
    if (ControlRef control = getControlByID(kPigmoraSignature, (i ? 200 : 100) + kBlkOvpCtrlIndex))
      GetControlBounds(control, &mOverprintControlPlace[i]);
}

Rect UI_ExpertColor::lineRect(int n) const {
  return mLineRects && n >= 1 && n <= kLineCount ? mLineRects[n] : Rect{};
}

void UI_ExpertColor::PigmoraDrawArrorProc(ControlRef control, ControlPartCode) {
  // The panes 1 to kLineCount carry their dialog; the text panes draw for
  // gPGUI.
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
  // The overprint paths: the trunk down from pure black and the way up into
  // the output carry either option that is on; each option's own branch
  // only that option. With one option only, all of it follows that one.
  const bool eitherOverprint = mPureBlackOn && mBlackOverprintOn;
  const bool flowOverprint = mPureBlackOn && flowOverprintOn();
  const bool ownOverprint = mPureBlackOn && mOverprintControlOn && overprintControlHasOwnPath();
  switch (n) {
    case 1:
    case 2:
      SetPathPen(true);
      DrawHorizontalArrow(b);
      break;
    // A device link in use draws its path to the output through 4,
    // whatever the separation.
    case 3:
      SetPathPen(mRGBOutputPath || rgbLinkInUse());
      DrawHorizontalLine(b);
      break;
    case 4:
      SetPathPen(mRGBOutputPath || rgbLinkInUse());
      DrawHorizontalLine(R(b.top, b.left, b.top + 5, b.right - 5));
      DrawVerticalArrow(R(b.top, b.right - 15, b.bottom - 5, b.right), false);
      break;
    case 23:
      SetPathPen(mRGBOutputPath || rgbLinkInUse());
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
    // The branch into the flow's option first: the trunk is drawn over its
    // corner, on down to 25 while the control's own branch is on.
    case 18:
      EraseRect(&b);
      SetPathPen(flowOverprint);
      DrawHorizontalArrow(R(b.bottom - 15, b.left, b.bottom, b.right));
      SetPathPen(eitherOverprint);
      DrawVerticalLine(R(b.top, b.left, ownOverprint ? b.bottom : b.bottom - 5, b.left + 5));
      break;
    case 20:
      EraseRect(&b);
      SetPathPen(flowOverprint);
      DrawHorizontalLine(R(b.bottom - 10, b.left, b.bottom - 5, b.right - 5));
      SetPathPen(eitherOverprint);
      DrawVerticalArrow(R(b.top, b.right - 15, ownOverprint ? b.bottom : b.bottom - 5, b.right), true);
      break;
    // The control's own branch: on down from 18 and right into it; from it
    // right and up into 20's arrow.
    case 25:
      EraseRect(&b);
      SetPathPen(ownOverprint);
      DrawVerticalLine(R(b.top, b.left, b.bottom - 5, b.left + 5));
      DrawHorizontalArrow(R(b.bottom - 15, b.left, b.bottom, b.right));
      break;
    case 26:
      EraseRect(&b);
      SetPathPen(ownOverprint);
      DrawHorizontalLine(R(b.bottom - 5, b.left, b.bottom, b.right - 5));
      DrawVerticalLine(R(b.top, b.right - 10, b.bottom, b.right - 5));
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

void UI_ExpertColor::setLineBounds(int n, const Rect& bounds) {
  ControlRef line = getControlByID(kLineSignature, n);
  if (!line) return;
  Rect current{};
  GetControlBounds(line, &current);
  if (EqualRect(&current, &bounds)) return;
  // A shown line leaves its old place to be repainted and is drawn in its
  // new one.
  const bool shown = IsControlVisible(line);
  if (shown) SetControlVisibility(line, false, true);
  SetControlBounds(line, &bounds);
  if (shown) SetControlVisibility(line, true, true);
}

void UI_ExpertColor::setControlRect(int n, bool erase) {
  ControlRef line = getControlByID(kLineSignature, n);
  if (!line || !mLineRects || n < 1 || n > kLineCount) return;
  if (erase)
    setLineBounds(n, mLineRects[n]);
  else
    SetControlBounds(line, &mLineRects[n]);
}

void UI_ExpertColor::restoreLine(int n) {
  if (!mLineRects || n < 1 || n > kLineCount) return;
  setLineBounds(n, mLineRects[n]);
  mLinesShownFirst[size_t(n)] ? ShowUIArrow(n) : HideUIArrow(n);
}

namespace {

// The union of two rectangles, narrowed across to a centred band of that
// thickness when it is thicker.
Rect Joined(const Rect& a, const Rect& b, bool arrow, bool horizontal) {
  Rect joined{};
  UnionRect(&a, &b, &joined);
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
  return joined;
}

Rect BoundsOf(ControlRef control) {
  Rect bounds{};
  if (control) GetControlBounds(control, &bounds);
  return bounds;
}

Rect Shifted(Rect r, int dx) {
  r.left = SInt16(r.left + dx);
  r.right = SInt16(r.right + dx);
  return r;
}

}  // namespace

void UI_ExpertColor::joinDialogArrows(int a, int b, bool arrow, bool horizontal) {
  ControlRef first = getControlByID(kLineSignature, a);
  ControlRef second = getControlByID(kLineSignature, b);
  if (!first || !second || !mLineRects || a < 1 || a > kLineCount || b < 1 || b > kLineCount) return;
  setLineBounds(a, mLineRects[a]);
  setLineBounds(b, Joined(mLineRects[a], mLineRects[b], arrow, horizontal));
}

void UI_ExpertColor::bridgeLines(int a, int b, bool arrow, bool horizontal) {
  ControlRef first = getControlByID(kLineSignature, a);
  ControlRef second = getControlByID(kLineSignature, b);
  if (!first || !second) return;
  HideUIArrow(a);
  setLineBounds(b, Joined(BoundsOf(first), BoundsOf(second), arrow, horizontal));
}

bool UI_ExpertColor::adjustArrowWidth(SInt32 controlNumber, int n) {
  ControlRef control = mServerMode ? getControlByID(kBidiSignature, controlNumber) : nullptr;
  if (!control) control = getControlByID(kPigmoraSignature, controlNumber);
  ControlRef line = getControlByID(kLineSignature, n);
  // Only a control that is shown gives a line its start.
  if (!control || !line || !IsControlVisible(control)) return false;
  const Rect c = BoundsOf(control);
  Rect l = BoundsOf(line);
  const SInt16 start = SInt16(c.right + kArrowGap);
  if (c.left > l.left || l.left == start) return false;
  l.left = start;
  setLineBounds(n, l);
  return true;
}

bool UI_ExpertColor::isShownInRow(SInt32 controlNumber) const {
  ControlRef control = getControlByID(kPigmoraSignature, controlNumber);
  return control && IsControlVisible(control);
}

// ---- Layout after binding ---------------------------------------------------------------

void UI_ExpertColor::initializeUIControl(PigmoraItem* item, ControlRef) {
  // A bound option's arrows are laid out with its path.
  switch (item ? item->getKeywordIndex() : 0) {
    case kRGBOverrideIndex:
    case kColorRendDictIndex:
    case kRGBSepIndex:
      layoutRGBPaths();
      break;
    case kSimulationIndex:
    case kSimSpeedIndex:
      layoutCMYKPath();
      break;
    case kSpotColorsIndex:
      layoutSpotPath();
      break;
    case kPureBlackIndex:
    case kBlkOverprintIndex:
    case kBlkOvpCtrlIndex:
      layoutBlackPaths();
      break;
    default:
      break;
  }
}

void UI_ExpertColor::adjustHiddenControls() {
  layoutRGBPaths();
  layoutCMYKPath();
  layoutSpotPath();
  layoutBlackPaths();
}

void UI_ExpertColor::layoutRGBPaths() {
  for (int n : {1, 2, 3, 4, 22, 8, 9, 10, 23, 24}) restoreLine(n);
  const bool source = isShownInRow(200 + kRGBOverrideIndex);
  const bool rendering = isShownInRow(200 + kColorRendDictIndex);
  const bool link = rgbLinkInUse();
  if (source) adjustArrowWidth(200 + kRGBOverrideIndex, 2);
  // The arrows run to the rendering style, else over its place to nothing:
  // then the paths leave from the source, or from the caption.
  if (!source && rendering)
    bridgeLines(1, 2, true, true);
  else if (!source)
    HideUIArrow(1);
  if (!rendering) HideUIArrow(2);
  ControlRef from = rendering ? getControlByID(kPigmoraSignature, 200 + kColorRendDictIndex)
                    : source  ? getControlByID(kPigmoraSignature, 200 + kRGBOverrideIndex)
                              : getControlByID(kPigmoraSignature, kFirstCaptionID);
  if (!from || !mLineRects) return;
  // The output line and the separation's path leave together from there.
  const int dx = BoundsOf(from).right + kArrowGap - mLineRects[3].left;
  Rect output = mLineRects[3];
  output.left = SInt16(output.left + dx);
  setLineBounds(3, output);
  setLineBounds(22, Shifted(mLineRects[22], dx));
  setLineBounds(8, Shifted(mLineRects[8], dx));
  // In server mode 8 is an arrow: the line on from it starts under its tip.
  Rect across = mLineRects[9];
  across.right = mServerMode ? SInt16(mLineRects[8].left + dx + 8) : SInt16(across.right + dx);
  setLineBounds(9, across);
  // The output path is one arrow down into the output.
  joinDialogArrows(23, 4, true, false);
  HideUIArrow(23);
  if (link) {
    // The link's line from the source to the output replaces both paths.
    for (int n : {2, 3, 22, 8, 9, 10}) HideUIArrow(n);
    Rect linked = mLineRects[24];
    linked.left = SInt16(BoundsOf(getControlByID(kPigmoraSignature, 200 + kRGBOverrideIndex)).right + kArrowGap);
    setLineBounds(24, linked);
    ShowUIArrow(24);
  } else if (ControlRef separation = getPigmoraUIControl(kRGBSepIndex); !separation || !IsControlVisible(separation)) {
    for (int n : {22, 8, 9, 10}) HideUIArrow(n);
  } else if (!mServerMode) {
    bridgeLines(22, 8, false, false);
  }
}

void UI_ExpertColor::layoutCMYKPath() {
  for (int n : {11, 12, 13}) restoreLine(n);
  const bool simulation = isShownInRow(200 + kSimulationIndex);
  // In server mode the speed is a radio group below the path.
  const bool speed = isShownInRow(200 + kSimSpeedIndex);
  if (simulation) adjustArrowWidth(200 + kSimulationIndex, 12);
  if (speed) adjustArrowWidth(200 + kSimSpeedIndex, 13);
  if (!simulation) bridgeLines(11, 12, true, true);
  if (!speed) bridgeLines(12, 13, true, true);
}

Rect UI_ExpertColor::spotArrowBounds() const {
  if (!mLineRects) return Rect{};
  Rect bounds = mLineRects[15];
  ControlRef spot = getPigmoraUIControl(kSpotColorsIndex);
  if (spot && IsControlVisible(spot)) bounds.left = SInt16(BoundsOf(spot).right + kArrowGap);
  if (mSpotColorsOn && bounds.bottom - bounds.top > kArrowThickness)
    bounds.top = SInt16(bounds.bottom - kArrowThickness);
  return bounds;
}

void UI_ExpertColor::layoutSpotPath() {
  ControlRef spot = getPigmoraUIControl(kSpotColorsIndex);
  const bool shown = spot && IsControlVisible(spot);
  // A row without its option is not drawn.
  if (ControlRef caption = getControlByID(kPigmoraSignature, kFirstCaptionID + 2))
    SetControlVisibility(caption, shown, true);
  for (int n : {14, 16, 15}) shown ? restoreLine(n) : HideUIArrow(n);
  if (!shown) return;
  adjustArrowWidth(200 + kSpotColorsIndex, 16);
  setLineBounds(15, spotArrowBounds());
}

void UI_ExpertColor::placeOverprintControls() {
  // Black overprint and its control share the flow's place; the control
  // keeps a place of its own when both are there. Each keeps its size.
  ControlRef overprint = getControlByID(kPigmoraSignature, 200 + kBlkOverprintIndex);
  const bool alone = !(overprint && IsControlVisible(overprint));
  for (int i = 0; i < 2; ++i) {
    const SInt32 offset = i ? 200 : 100;
    ControlRef control = getControlByID(kPigmoraSignature, offset + kBlkOvpCtrlIndex);
    if (!control) continue;
    ControlRef flow = getControlByID(kPigmoraSignature, offset + kBlkOverprintIndex);
    const Rect at = alone && flow ? BoundsOf(flow) : mOverprintControlPlace[i];
    const Rect own = BoundsOf(control);
    const Rect place{at.top, at.left, SInt16(at.top + own.bottom - own.top), SInt16(at.left + own.right - own.left)};
    SetControlBounds(control, &place);
  }
}

void UI_ExpertColor::layoutBlackPaths() {
  for (int n : {17, 19, 21, 18, 20, 25, 26}) restoreLine(n);
  const bool pureBlack = isShownInRow(200 + kPureBlackIndex);
  if (ControlRef caption = getControlByID(kPigmoraSignature, kFirstCaptionID + 3))
    SetControlVisibility(caption, pureBlack, true);
  if (!pureBlack) {
    for (int n : {17, 19, 21, 18, 20, 25, 26}) HideUIArrow(n);
    return;
  }
  adjustArrowWidth(200 + kPureBlackIndex, 19);
  const SInt32 overprint = isShownInRow(200 + kBlkOverprintIndex) ? 200 + kBlkOverprintIndex
                           : isShownInRow(200 + kBlkOvpCtrlIndex) ? 200 + kBlkOvpCtrlIndex
                                                                   : 0;
  if (!overprint) {
    HideUIArrow(18);
    HideUIArrow(20);
  } else {
    adjustArrowWidth(overprint, 20);
  }
  // With both overprint options the control has a path of its own.
  if (!overprintControlHasOwnPath()) {
    HideUIArrow(25);
    HideUIArrow(26);
    return;
  }
  ShowUIArrow(25);
  ShowUIArrow(26);
  adjustArrowWidth(200 + kBlkOvpCtrlIndex, 26);
}

bool UI_ExpertColor::overprintControlHasOwnPath() const {
  return isShownInRow(200 + kPureBlackIndex) && isShownInRow(200 + kBlkOverprintIndex) &&
         isShownInRow(200 + kBlkOvpCtrlIndex);
}

bool UI_ExpertColor::flowOverprintOn() const {
  return isShownInRow(200 + kBlkOverprintIndex) ? mOverprintOn : mOverprintControlOn;
}

void UI_ExpertColor::redrawRGBPaths() {
  // The output path first: the separation's path starts beside it.
  redrawLines({1, 2, 3, 4, 23, 24, 22, 8, 9, 10});
}
