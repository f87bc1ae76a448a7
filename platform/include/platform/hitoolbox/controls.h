// Controls of the headless platform. A control is a model in memory: kind,
// ControlID, command, bounds (window-local, whatever the embedding), title,
// text data, value/minimum/maximum, visibility, enabled and active state,
// highlight, font style, embedder and reference. All calls run on the
// dialog's thread.
//
// Drawing: Draw1Control, ShowControl and SetControlVisibility with drawing
// draw a visible control (with its visible embedded controls) into its
// window's port at once; the value, minimum, maximum and title setters,
// HiliteControl, Enable/Disable and Activate/Deactivate redraw a visible
// control. HideControl erases the control's bounds and leaves the area to be
// repainted (the controls under it drawn again) when the event loop next
// runs. Changing bounds or data draws nothing. A pop-up button draws its
// title, a space and its current item's text in one line: the title is cut
// at its end with an ellipsis to the room the item's text leaves (and left
// out when not even the ellipsis fits); an item wider than the room alone
// is cut the same way. Its title itself stays whole.
//
// Values: setters pin the value between the minimum and the maximum
// (setting a maximum below the value lowers the value); the 16-bit getters
// pin the 32-bit value to the 16-bit range.
#pragma once

#include "platform/hitoolbox/windows.h"

extern "C" {

typedef struct ControlID {
  OSType signature;
  SInt32 id;
} ControlID;

typedef struct ControlKind {
  OSType signature;  // 'appl' for the platform's own kinds
  OSType kind;
} ControlKind;

enum : UInt32 {
  kControlKindSignatureApple = FOUR_CHAR_CODE("appl"),
  kControlKindRoot = FOUR_CHAR_CODE("root"),
  kControlKindPushButton = FOUR_CHAR_CODE("push"),
  kControlKindCheckBox = FOUR_CHAR_CODE("cbox"),
  kControlKindRadioButton = FOUR_CHAR_CODE("rdio"),
  kControlKindRadioGroup = FOUR_CHAR_CODE("rgrp"),
  kControlKindPopupButton = FOUR_CHAR_CODE("popb"),
  kControlKindStaticText = FOUR_CHAR_CODE("stxt"),
  kControlKindEditText = FOUR_CHAR_CODE("etxt"),
  kControlKindUserPane = FOUR_CHAR_CODE("upan"),
  kControlKindGroupBox = FOUR_CHAR_CODE("grpb"),
  kControlKindPlacard = FOUR_CHAR_CODE("plac"),
  kControlKindIcon = FOUR_CHAR_CODE("icon"),
  kControlKindChasingArrows = FOUR_CHAR_CODE("carr"),
  kControlKindProgressBar = FOUR_CHAR_CODE("prgb"),
  kControlKindDataBrowser = FOUR_CHAR_CODE("datb"),
  kControlKindSeparator = FOUR_CHAR_CODE("sepa"),
};

typedef SInt16 ControlPartCode;
enum {
  kControlNoPart = 0,
  kControlIndicatorPart = 129,
  kControlMenuPart = 2,
  kControlEditTextPart = 5,
  kControlButtonPart = 10,
  kControlCheckBoxPart = 11,
  kControlRadioButtonPart = 11,
  kControlPageUpPart = 22,    // a scroll bar's track above its thumb
  kControlPageDownPart = 23,  // and below it
  kControlInactivePart = 255
};

typedef void* SRefCon;

// Font style: each field counts only when its flag is set; flags 0 is the
// control's default style (system font 13, plain, flush default, black).
enum {
  kControlUseFontMask = 0x1,
  kControlUseFaceMask = 0x2,
  kControlUseSizeMask = 0x4,
  kControlUseForeColorMask = 0x8,
  kControlUseBackColorMask = 0x10,
  kControlUseModeMask = 0x20,
  kControlUseJustMask = 0x40,
  kControlUseThemeFontIDMask = 0x80
};
// Font values below 0 name the theme's fonts: -1 system 13, -2 small system
// 11, -3 small bold 11, -4 views 12.
enum {
  kControlFontBigSystemFont = -1,
  kControlFontSmallSystemFont = -2,
  kControlFontSmallBoldSystemFont = -3,
  kControlFontViewSystemFont = -4
};
typedef struct ControlFontStyleRec {
  SInt16 flags;
  SInt16 font;
  SInt16 size;
  SInt16 style;
  SInt16 mode;
  SInt16 just;
  RGBColor foreColor;
  RGBColor backColor;
} ControlFontStyleRec;

enum {
  errMessageNotSupported = -30580,
  errDataNotSupported = -30581,
  errControlDoesntSupportFocus = -30582,
  errUnknownControl = -30584,
  errCouldntSetFocus = -30585,
  errNoRootControl = -30586,
  errRootAlreadyExists = -30587,
  errInvalidPartCode = -30588,
  errControlIsNotEmbedder = -30590,
  errDataSizeMismatch = -30591,
  errCantEmbedIntoSelf = -30594,
  errCantEmbedRoot = -30595,
  controlPropertyInvalid = -5603,
  controlPropertyNotFoundErr = -5604
};

// Control data tags, with the kinds that take them. Byte text is in the
// system encoding (UTF-8). A CFString read from a control is a new string
// that the caller releases; one written is copied.
enum : UInt32 {
  kControlEntireControl = 0,
  kControlStaticTextTextTag = FOUR_CHAR_CODE("text"),      // stxt: bytes
  kControlStaticTextCFStringTag = FOUR_CHAR_CODE("cfst"),  // stxt: CFStringRef
  kControlEditTextTextTag = FOUR_CHAR_CODE("text"),        // etxt: bytes; a password field reads bullets
  kControlEditTextCFStringTag = FOUR_CHAR_CODE("cfst"),    // etxt: CFStringRef; bullets likewise
  kControlEditTextPasswordTag = FOUR_CHAR_CODE("pass"),    // etxt: the clear text, bytes
  kControlEditTextPasswordCFStringTag = FOUR_CHAR_CODE("pwcf"),  // etxt: the clear text, CFStringRef
  kControlEditTextSelectionTag = FOUR_CHAR_CODE("sele"),   // etxt: ControlEditTextSelectionRec
  kControlUserPaneDrawProcTag = FOUR_CHAR_CODE("draw"),    // upan: ControlUserPaneDrawUPP
  kControlPopupButtonMenuHandleTag = FOUR_CHAR_CODE("mhan"),  // popb: MenuRef
  kControlPopupButtonMenuRefTag = FOUR_CHAR_CODE("mhan"),
};
// Selection of an edit field in UTF-16 units; setting the text puts the
// caret at its end.
typedef struct ControlEditTextSelectionRec {
  SInt16 selStart;
  SInt16 selEnd;
} ControlEditTextSelectionRec;

typedef void (*ControlUserPaneDrawProcPtr)(ControlRef control, ControlPartCode part);
typedef ControlUserPaneDrawProcPtr ControlUserPaneDrawUPP;
ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc);
void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP upp);
typedef void (*ControlActionProcPtr)(ControlRef control, ControlPartCode part);
typedef ControlActionProcPtr ControlActionUPP;

// Creation: a new control, visible, enabled and active, embedded in the
// window's root control (made when the window has none). It lives until
// DisposeControl or until its window is disposed of.
enum { kControlSupportsEmbedding = 1 << 1 };
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword,
                               Boolean useInlineInputFlag, const ControlFontStyleRec* style,
                               ControlRef* outControl);
// Controls can be embedded only in a user pane made with
// kControlSupportsEmbedding (any user pane of an interface file), the root,
// a group box, a placard, a radio group or a data browser.
OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
// Disposes of the control with its embedded controls and their handlers.
void DisposeControl(ControlRef control);

// Identity. GetControlByID searches the window's tree in order (embedder
// before its embedded controls, embedded controls in embedding order).
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
OSStatus GetControlID(ControlRef control, ControlID* outID);
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommand);
OSStatus SetControlCommandID(ControlRef control, UInt32 command);
WindowRef GetControlOwner(ControlRef control);
void SetControlReference(ControlRef control, SRefCon data);
SRefCon GetControlReference(ControlRef control);
// A handle kept for the caller (not owned, not read).
void SetControlDataHandle(ControlRef control, Handle data);
Handle GetControlDataHandle(ControlRef control);

// Embedding. A control moved into a container of another window moves to
// that window with its embedded controls (its bounds are kept).
OSStatus EmbedControl(ControlRef control, ControlRef container);
OSStatus GetSuperControl(ControlRef control, ControlRef* outParent);
OSStatus CountSubControls(ControlRef control, UInt16* outCount);
// 1-based index.
OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub);

// Geometry.
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 width, SInt16 height);

// State. A control counts as visible, enabled or active only when its
// embedders are too.
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
Boolean IsControlVisible(ControlRef control);
void HiliteControl(ControlRef control, ControlPartCode part);
ControlPartCode GetControlHilite(ControlRef control);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
OSStatus ActivateControl(ControlRef control);
OSStatus DeactivateControl(ControlRef control);
Boolean IsControlActive(ControlRef control);

SInt16 GetControlValue(ControlRef control);
void SetControlValue(ControlRef control, SInt16 value);
SInt16 GetControlMinimum(ControlRef control);
void SetControlMinimum(ControlRef control, SInt16 value);
SInt16 GetControlMaximum(ControlRef control);
void SetControlMaximum(ControlRef control, SInt16 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 value);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 value);

// Data: errDataNotSupported for a tag the control's kind does not take.
OSStatus SetControlData(ControlRef control, ControlPartCode part, UInt32 tag, Size size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, UInt32 tag, Size bufferSize, void* buffer,
                        Size* actualSize);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, UInt32 tag, Size* size);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
// A new string the caller releases.
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);
OSStatus GetControlFontStyle(ControlRef control, ControlFontStyleRec* style);

// Properties: bytes a caller keeps on a control under a creator code (not
// 0) and a tag; they go with the control. Getting one that is not there
// gives controlPropertyNotFoundErr; a buffer smaller than the property,
// errDataSizeMismatch.
OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount propertySize,
                            const void* propertyData);
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount bufferSize,
                            ByteCount* actualSize, void* propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, ByteCount* size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);

void Draw1Control(ControlRef control);
// The default tracking of a click at the point (see events.h): the part
// code hit, 0 when the point is outside the control or it cannot be used.
// The action procedure is not called.
ControlPartCode TrackControl(ControlRef control, Point startPoint, ControlActionUPP action);

// Keyboard focus: only a visible, enabled and active edit field or data
// browser takes it; deactivating, disabling or hiding the focused control
// clears the focus.
enum { kControlFocusNoPart = 0, kControlFocusNextPart = -1, kControlFocusPrevPart = -2 };
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
OSStatus ClearKeyboardFocus(WindowRef window);
// Moves the focus to the next control that takes it, in tree order,
// wrapping around; ReverseKeyboardFocus to the previous one.
OSStatus AdvanceKeyboardFocus(WindowRef window);
OSStatus ReverseKeyboardFocus(WindowRef window);

}  // extern "C"
