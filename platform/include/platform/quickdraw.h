// QuickDraw and theme drawing of the headless platform.
//
// Every window has a port. Drawing calls act on the current port (SetPort);
// with no current port they do nothing. Coordinates are window-local: (0, 0)
// is the top left of the window's content. Each call is recorded in the
// port's display list (see platform/testing.h) and rendered through cairo
// into the window's image, which starts white and keeps what was drawn until
// it is drawn over, as a window without compositing does.
//
// Geometry follows QuickDraw: a rectangle's pixels run from left to right - 1
// and from top to bottom - 1; FrameRect draws inside the rectangle with the
// pen's size; a line's pen hangs below and to the right of its path.
// Regions are rectangles (the only clip shapes the system uses).
// Text metrics are deterministic: platform/textmetrics.h.
#pragma once

#include "platform/corefoundation.h"
#include "platform/textmetrics.h"
#include "platform/types.h"

extern "C" {

typedef struct Point {
  SInt16 v;
  SInt16 h;
} Point;

typedef struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
} Rect;

typedef struct RGBColor {
  UInt16 red;
  UInt16 green;
  UInt16 blue;
} RGBColor;

typedef struct FontInfo {
  SInt16 ascent;
  SInt16 descent;
  SInt16 widMax;
  SInt16 leading;
} FontInfo;

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef struct OpaqueRgnHandle* RgnHandle;
typedef struct OpaquePolyHandle* PolyHandle;
typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;

typedef UInt8 Style;  // bit set of the faces below
enum { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16, condense = 32, extend = 64 };

// Font families. Every family measures alike (platform/textmetrics.h).
enum { systemFont = 0, applFont = 1 };

// The classic colour constants of ForeColor.
enum {
  blackColor = 33,
  whiteColor = 30,
  redColor = 205,
  greenColor = 341,
  blueColor = 409,
  cyanColor = 273,
  magentaColor = 137,
  yellowColor = 69
};

// Text box justification.
enum { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
enum { teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };

// Ports. GetPort stores the current port (null when none).
void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
void SetPortWindowPort(WindowRef window);
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
// The port's bounds: (0, 0) to the window's content size.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);

// Rectangles.
void SetRect(Rect* r, short left, short top, short right, short bottom);
void OffsetRect(Rect* r, short dh, short dv);
void InsetRect(Rect* r, short dh, short dv);
// The smallest rectangle holding both; an empty source does not count.
void UnionRect(const Rect* a, const Rect* b, Rect* result);
// False (and an empty result) when they do not meet.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
Boolean EmptyRect(const Rect* r);
Boolean EqualRect(const Rect* a, const Rect* b);
Boolean PtInRect(Point pt, const Rect* r);

// Regions (rectangles). The caller disposes of what NewRgn returns.
RgnHandle NewRgn(void);
void DisposeRgn(RgnHandle rgn);
void RectRgn(RgnHandle rgn, const Rect* r);
void GetRegionBounds(RgnHandle rgn, Rect* bounds);
// The current port's clip region: GetClip copies it into rgn, SetClip
// replaces it by a copy of rgn, ClipRect by the rectangle.
void GetClip(RgnHandle rgn);
void SetClip(RgnHandle rgn);
void ClipRect(const Rect* r);

// Pen and colours.
void MoveTo(short h, short v);
void LineTo(short h, short v);
void GetPen(Point* pt);
void PenSize(short width, short height);
void PenNormal(void);
void ForeColor(long color);
void BackColor(long color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void GetForeColor(RGBColor* color);

// Shapes: Erase fills with the background colour, Paint with the foreground.
void EraseRect(const Rect* r);
void FrameRect(const Rect* r);
void PaintRect(const Rect* r);

// Polygons: between OpenPoly and ClosePoly, MoveTo and LineTo add points to
// the polygon instead of drawing. The caller disposes of it with KillPoly.
PolyHandle OpenPoly(void);
void ClosePoly(void);
void PaintPoly(PolyHandle poly);
void KillPoly(PolyHandle poly);

// Text of the current port. Byte text is in the system encoding (UTF-8).
void TextFont(short font);
void TextSize(short size);
void TextFace(Style face);
void GetFontInfo(FontInfo* info);
// Draws at the pen (baseline) and moves the pen by the text's width.
void DrawString(ConstStr255Param s);
void DrawText(const void* text, short firstByte, short byteCount);
short TextWidth(const void* text, short firstByte, short byteCount);
short StringWidth(ConstStr255Param s);
// Erases the box and draws the text in it, wrapped at spaces and line breaks.
void TETextBox(const void* text, long length, const Rect* box, short just);

// Theme drawing. A theme font stands for a family, size and face.
typedef UInt16 ThemeFontID;
enum {
  kThemeSystemFont = 0,                 // system font 13
  kThemeSmallSystemFont = 1,            // system font 11
  kThemeSmallEmphasizedSystemFont = 2,  // system font 11 bold
  kThemeViewsFont = 3,                  // system font 12
  kThemeEmphasizedSystemFont = 4,       // system font 13 bold
  kThemeApplicationFont = 5,            // application font 13
  kThemeLabelFont = 6,                  // system font 10
  kThemeCurrentPortFont = 200           // the current port's font, size, face
};
typedef UInt32 ThemeDrawState;
enum { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };
// Brushes: -1 black, -2 white, -3 and 19 the highlight blue
// {0x3800, 0x7500, 0xD700}, -4 white, 13 black; any other brush draws black.
typedef SInt16 ThemeBrush;
enum {
  kThemeBrushBlack = -1,
  kThemeBrushWhite = -2,
  kThemeBrushPrimaryHighlightColor = -3,
  kThemeBrushChasingArrows = 13,
  kThemeBrushFocusHighlight = 19
};
typedef SInt16 TruncCode;
enum { truncEnd = 0, truncMiddle = 0x4000 };

// Sets the current port's foreground colour to the brush's colour.
OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// Draws the text in the box (no erase), wrapped when asked; inactive text is
// gray. `context` must be null.
OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                          const Rect* box, SInt16 just, void* context);
// On entry ioBounds->h is the wrap width when wrapping; on return ioBounds
// holds the text's width (h) and height (v); the baseline is -descent.
OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline);
// Shortens the text so that it fits the width, ending (or, with
// truncMiddle, centring) an ellipsis "…" where characters were cut.
OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID font, ThemeDrawState state, SInt16 pixelWidthLimit,
                           TruncCode truncWhere, Boolean* truncated);

}  // extern "C"
