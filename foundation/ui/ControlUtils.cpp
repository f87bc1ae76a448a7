#include "ui/ControlUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/CString.h"
#include "base/Conversions.h"
#include "platform/cfowned.h"
#include "ppd/PPDXPopupControl.h"

namespace {

// A check box's or radio button's mark and the space after it, as sizing
// leaves them beside the title.
constexpr int kMarkWidth = 20;

OSType kindOf(ControlRef control) {
  ControlKind kind{};
  return GetControlKind(control, &kind) == noErr ? kind.kind : 0;
}

// The text's width in the theme font the control's style stands for: the
// small system font when it sets size 11, the system font otherwise. The
// theme measures in its own font, whatever the port's settings.
int measure(ControlRef control, CFStringRef text) {
  ControlFontStyleRec style{};
  GetControlFontStyle(control, &style);
  const bool small = (style.flags & kControlUseSizeMask) && style.size == 11;
  Point dimensions = {0, 0};
  SInt16 baseline = 0;
  GetThemeTextDimensions(text, small ? kThemeSmallSystemFont : kThemeSystemFont, kThemeStateActive, false,
                         &dimensions, &baseline);
  return dimensions.h;
}

int widthOf(const Rect& r) { return r.right - r.left; }

bool isSmall(ControlRef control) {
  ControlFontStyleRec style{};
  GetControlFontStyle(control, &style);
  return ((style.flags & kControlUseSizeMask) && style.size == 11) ||
         ((style.flags & kControlUseFontMask) && style.font == kControlFontSmallSystemFont);
}

// The width a control's title may take: beside a check box's or a radio
// button's mark; any other control's whole width.
int titleRoom(ControlRef control) {
  Rect bounds;
  GetControlBounds(control, &bounds);
  const int width = widthOf(bounds);
  switch (kindOf(control)) {
    case kControlKindCheckBox:
    case kControlKindRadioButton:
      return width - kMarkWidth;
    default:
      return width;
  }
}

void setWidth(ControlRef control, Rect bounds, int width, bool keepLeft) {
  if (keepLeft)
    bounds.right = SInt16(bounds.left + width);
  else
    bounds.left = SInt16(bounds.right - width);
  SetControlBounds(control, &bounds);
}

CFStringRef copyTitle(ControlRef control) {
  CFStringRef title = nullptr;
  return CopyControlTitleAsCFString(control, &title) == noErr ? title : nullptr;
}

CFStringRef copyText(ControlRef control) {
  CFStringRef text = nullptr;
  return GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text,
                        nullptr) == noErr
             ? text
             : nullptr;
}

// A C text in the application's encoding; what is no text there reads as
// Mac Roman, so that a control never keeps its old text for it.
CFStringRef stringOf(const char* text) {
  return CreateStringWithFallback(text, CFIndex(std::strlen(text)), GetApplicationTextEncoding());
}

ControlRef subControl(ControlRef group, int index) {
  ControlRef sub = nullptr;
  if (!group || index < 1 || index > 0xFFFF || GetIndexedSubControl(group, UInt16(index), &sub) != noErr)
    return nullptr;
  return sub;
}

}  // namespace

void ControlUtils::SizeControl(ControlRef control, WindowRef, bool growRight) {
  if (!control) return;
  Rect bounds;
  GetControlBounds(control, &bounds);
  switch (kindOf(control)) {
    case kControlKindPushButton: {
      CFOwned<CFStringRef> title(copyTitle(control));
      const int w = measure(control, title);
      if (w + 28 <= widthOf(bounds)) return;
      if (growRight)
        setWidth(control, bounds, std::min(w + 28, 200) + 28, true);
      else
        setWidth(control, bounds, w + 56, false);
      return;
    }
    case kControlKindCheckBox: {
      CFOwned<CFStringRef> title(copyTitle(control));
      setWidth(control, bounds, measure(control, title) + 20, growRight);
      return;
    }
    case kControlKindStaticText: {
      CFOwned<CFStringRef> text(copyText(control));
      setWidth(control, bounds, measure(control, text) + 28, true);
      return;
    }
    case kControlKindPopupButton: {
      MenuRef menu = GetControlPopupMenuHandle(control);
      if (!menu) return;
      CalcMenuSize(menu);
      const int menuWidth = GetMenuWidth(menu);
      if (menuWidth != widthOf(bounds)) setWidth(control, bounds, std::min(menuWidth + 24, 190), true);
      return;
    }
    default:
      return;
  }
}

OSStatus ControlUtils::setControlFontInfo(ControlRef control, short font, short size, short style,
                                          short justification) {
  if (!control) return paramErr;
  ControlFontStyleRec record;
  OSStatus status = GetControlFontStyle(control, &record);
  if (status != noErr) return status;
  record.flags = 0;
  struct Field {
    short value;
    SInt16* field;
    SInt16 flag;
  } fields[] = {{font, &record.font, kControlUseFontMask},
                {size, &record.size, kControlUseSizeMask},
                {style, &record.style, kControlUseFaceMask},
                {justification, &record.just, kControlUseJustMask}};
  for (const Field& f : fields) {
    if (f.value < 0) continue;
    *f.field = f.value;
    record.flags = SInt16(record.flags | f.flag);
  }
  return SetControlFontStyle(control, &record);
}

void ControlUtils::SetControlTitle(ControlRef control, const char* text) {
  if (!control || !text) return;
  CFOwned<CFStringRef> title(stringOf(text));
  SetControlTitle(control, title);
}

namespace {

// Where a control keeps the whole title it shows cut: its text in the
// application's encoding, as CString gives it.
constexpr OSType kWholeTitleCreator = FOUR_CHAR_CODE("QWct");
constexpr OSType kWholeTitleTag = FOUR_CHAR_CODE("whol");

bool showsText(ControlRef control) {
  const OSType kind = kindOf(control);
  return kind == kControlKindStaticText || kind == kControlKindRadioGroup;
}

void showTitle(ControlRef control, CFStringRef text) {
  if (showsText(control))
    SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text);
  else
    SetControlTitleWithCFString(control, text);
}

// The title the control shows (a static text's text); null when it has none.
CFStringRef copyShownTitle(ControlRef control) {
  CFStringRef shown = nullptr;
  if (showsText(control) &&
      GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof shown, &shown, nullptr) ==
          noErr)
    return shown;
  return CopyControlTitleAsCFString(control, &shown) == noErr ? shown : nullptr;
}

CFStringRef copyWholeTitleProperty(ControlRef control) {
  ByteCount size = 0;
  if (GetControlPropertySize(control, kWholeTitleCreator, kWholeTitleTag, &size) != noErr) return nullptr;
  std::vector<UInt8> bytes(size);
  if (GetControlProperty(control, kWholeTitleCreator, kWholeTitleTag, size, &size, bytes.data()) != noErr)
    return nullptr;
  return CFStringCreateWithBytes(nullptr, bytes.data(), CFIndex(size), GetApplicationTextEncoding(), false);
}

// Whether shown is whole, or whole cut at its end with an ellipsis.
bool isShownFrom(CFStringRef shown, CFStringRef whole) {
  if (CFStringCompare(shown, whole, 0) == kCFCompareEqualTo) return true;
  const CFIndex kept = CFStringGetLength(shown) - 1;
  if (kept < 0 || CFStringGetCharacterAtIndex(shown, kept) != 0x2026 || kept > CFStringGetLength(whole)) return false;
  CFOwned<CFStringRef> head(CFStringCreateWithSubstring(nullptr, shown, CFRangeMake(0, kept)));
  return head && CFStringHasPrefix(whole, head);
}

}  // namespace

void ControlUtils::SetControlTitle(ControlRef control, CFStringRef text) {
  if (!control || !text) return;
  RemoveControlProperty(control, kWholeTitleCreator, kWholeTitleTag);
  showTitle(control, text);
}

void ControlUtils::SetControlTitleTruncated(ControlRef control, CFStringRef text) {
  if (!control || !text) return;
  // A pop-up cuts its title itself, to the room the value it shows leaves.
  if (kindOf(control) == kControlKindPopupButton) {
    SetControlTitle(control, text);
    return;
  }
  CFOwned<CFMutableStringRef> shown(CFStringCreateMutableCopy(nullptr, 0, text));
  if (!shown) return;
  Boolean cut = false;
  TruncateThemeText(shown, isSmall(control) ? kThemeSmallSystemFont : kThemeSystemFont, kThemeStateActive,
                    SInt16(std::max(titleRoom(control), 0)), truncEnd, &cut);
  SetControlTitle(control, CFStringRef(shown));
  if (!cut) return;
  // Kept beside the cut text, so that the control is still known by it.
  const CString whole(text);
  SetControlProperty(control, kWholeTitleCreator, kWholeTitleTag, std::strlen(whole), (const char*)whole);
}

CFStringRef ControlUtils::CopyWholeTitle(ControlRef control) {
  if (!control) return nullptr;
  CFStringRef shown = copyShownTitle(control);
  if (!shown) return nullptr;
  // A title set since by other means than these leaves the property behind.
  CFStringRef whole = copyWholeTitleProperty(control);
  if (!whole || !isShownFrom(shown, whole)) {
    if (whole) CFRelease(whole);
    return shown;
  }
  CFRelease(shown);
  return whole;
}

void ControlUtils::SetControlTitleTruncated(ControlRef control, const char* text) {
  if (!control || !text) return;
  CFOwned<CFStringRef> title(stringOf(text));
  SetControlTitleTruncated(control, title);
}

void ControlUtils::SetRadioButtonText(ControlRef group, int index, char* text) {
  SetControlTitle(subControl(group, index), text);
}

void ControlUtils::ShowRadioButton(ControlRef group, int index) {
  if (ControlRef button = subControl(group, index)) ShowControl(button);
}

void ControlUtils::HideRadioButton(ControlRef group, int index) {
  if (ControlRef button = subControl(group, index)) HideControl(button);
}

void resetMenu(MenuRef menu) {
  if (!menu) return;
  for (UInt16 item = CountMenuItems(menu); item >= 1; --item) DeleteMenuItems(menu, item, 1);
}

int SetupMenuFromPPDControl(PPDXPopupControl& control, MenuRef menu) {
  if (!menu) return 0;
  MenuItemIndex index = 0;
  for (_PopupItem* item = control.FirstItem(); item; item = control.NextItem()) {
    ++index;
    const char* name = item->UserName();
    if (!name || !*name) return 0;
    CFOwned<CFStringRef> text(CFStringCreateWithCString(nullptr, name, GetApplicationTextEncoding()));
    if (!text) return 0;
    const OSStatus status = index <= CountMenuItems(menu)
                                ? SetMenuItemTextWithCFString(menu, index, text)
                                : AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
    if (status != noErr) return 0;
  }
  return control.ItemCount() + 1;
}
