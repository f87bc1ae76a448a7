// ControlUtils: sizing controls to their localized titles, font styles and
// titles; resetMenu and SetupMenuFromPPDControl fill pop-up menus from the
// option model. Dialog thread only.
#pragma once

#include "platform/hitoolbox.h"

class PPDXPopupControl;

class ControlUtils {
 public:
  // Resizes the control to its text (W: its width in the theme's system
  // font, or the small system font when the control's style sets size 11):
  // - push button, only when W + 28 exceeds its width: growing right,
  //   min(W + 28, 200) + 28 wide, left edge kept; growing left, W + 56 wide,
  //   right edge kept;
  // - check box: W + 20 wide, the left edge kept when growing right, else
  //   the right edge;
  // - static text (its text data): W + 28 wide, left edge kept;
  // - pop-up button: when its menu's width differs from its own,
  //   min(menu width + 24, 190) wide, left edge kept.
  // Other kinds, and null, are left alone. window may be null.
  static void SizeControl(ControlRef control, WindowRef window, bool growRight);
  // -50 for a null control; else the status of reading the style, or of
  // writing back a style whose use flags are only those of the values that
  // are not negative (justification: flag 0x40). All negative: the default
  // style.
  static OSStatus setControlFontInfo(ControlRef control, short font, short size, short style,
                                     short justification);
  // The text in the application's encoding; bytes that are no text there
  // are shown as Mac Roman (CreateStringWithFallback), so the control never
  // keeps its old text. Nothing for a null control or text.
  static void SetControlTitle(ControlRef control, const char* text);
  // Static texts and radio groups take it as their text data, every other
  // kind as its title. Nothing for a null control or text.
  static void SetControlTitle(ControlRef control, CFStringRef text);
  // As SetControlTitle, the text cut at its end with an ellipsis to the
  // room the control gives its title, measured in the theme font its style
  // stands for (the small system font when it sets the small system font or
  // size 11, the system font otherwise): a long text never runs past the
  // control. The room is the control's width; a check box's or radio
  // button's less its mark (20 pixels, as SizeControl leaves it). A pop-up
  // button keeps the whole text: it draws its title cut to the room the
  // value it shows leaves, so the title is whole again beside a short value
  // and the control is found by its whole title.
  // Whatever it shows, the control keeps the whole text beside it (see
  // CopyWholeTitle).
  static void SetControlTitleTruncated(ControlRef control, CFStringRef text);
  static void SetControlTitleTruncated(ControlRef control, const char* text);
  // The title the control was given: the whole title SetControlTitleTruncated
  // cut for it, else the title it shows (a static text's or a radio
  // group's text). A new string the caller releases; null for no control.
  static CFStringRef CopyWholeTitle(ControlRef control);
  // The radio group's sub-control at the 1-based index; nothing when it
  // does not exist.
  static void SetRadioButtonText(ControlRef group, int index, char* text);
  static void ShowRadioButton(ControlRef group, int index);
  static void HideRadioButton(ControlRef group, int index);
};

// Deletes every item, last first; nothing for null.
void resetMenu(MenuRef menu);
// Writes the display names of the control's items, in order, into the menu:
// item i replaces menu item i while there is one and is appended after that;
// menu items past the control's count are kept. The control's item count + 1
// when every item was written (a pop-up's maximum, as the panes set it); 0
// when a name is missing or empty, does not convert, or cannot be appended
// (the items written so far stay).
int SetupMenuFromPPDControl(PPDXPopupControl& control, MenuRef menu);
