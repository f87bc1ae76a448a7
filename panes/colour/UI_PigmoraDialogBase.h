// UI_PigmoraDialogBase: what the colour pane's two dialogs (the expert-colour
// dialog and the custom-RGB dialog) share: showing their window as a sheet or
// a window, an application-modal loop, and the binding of their controls to
// colour items. A bound control carries its item as its control reference:
//
//   control kind   filled from the item        set to a value         written back into the item
//   pop-up         one menu item per option    value := option        the chosen option
//   check box      title := item's name        on when the option's   "On" ("True") when checked,
//                                              keyword is On/True     "Off" ("False") when not
//   radio group    InitializeRadioGroups       the button standing    the option the selected
//                  (the subclass's)            for the option         button stands for
//
// A radio button of a group stands for one option: its control reference is
// the option's 1-based position. "On", "Off", "True" and "False" are
// compared without regard to case. Dialog thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "platform/hitoolbox.h"

class PigmoraItem;

// The text that ends a title.
extern const char* const gTitleTermination;

// The events the dialogs' window handlers take: command process, control
// click, window activated and deactivated.
inline constexpr EventTypeSpec kUIEventsSpec[] = {{kEventClassCommand, kEventCommandProcess},
                                                  {kEventClassControl, kEventControlClick},
                                                  {kEventClassWindow, kEventWindowActivated},
                                                  {kEventClassWindow, kEventWindowDeactivated}};

class UI_PigmoraDialogBase {
 public:
  // No window, no handler. parent (not owned) is the window the dialog
  // belongs to.
  explicit UI_PigmoraDialogBase(WindowRef parent);
  // Removes the handler and disposes of the window.
  virtual ~UI_PigmoraDialogBase();
  UI_PigmoraDialogBase(const UI_PigmoraDialogBase&) = delete;
  UI_PigmoraDialogBase& operator=(const UI_PigmoraDialogBase&) = delete;

  // Hides the pop-up, puts one menu item per option display name into its
  // menu (the walk stops at a missing or empty name), sets its maximum to
  // the number of names and shows it again.
  virtual void fillPopup(PigmoraItem* item, ControlRef control);
  // Binds the box to the item and checks it when the value-th option's
  // keyword (the last option's for a larger value) is "On" or "True".
  virtual void setCheckbox(PigmoraItem* item, ControlRef control, uint32_t value);
  // Binds the group to the item and lets the subclass set up its buttons.
  virtual void fillRadioGroup(PigmoraItem* item, ControlRef control);
  // The box's value 1 selects "On" ("True"), 0 "Off" ("False"); any other
  // value (mixed) changes nothing.
  virtual void setPPDFromCheckBox(ControlRef control, PigmoraItem* item);
  virtual void setPPDFromPopup(PigmoraItem* item, uint32_t value);
  // The item takes the option of the group's selected button, when that
  // button stands for one.
  virtual void setPPDFromRadioGroup(ControlRef control, PigmoraItem* item);
  // Selects the option of that keyword (ignoring case): its 1-based
  // position; 0, and nothing changed, when the item has none.
  virtual uint32_t setByValueKeyword(PigmoraItem* item, const char* keyword);
  // A sheet window with a parent is shown as a sheet of it; any other is
  // selected and shown.
  virtual void show();
  // Hides the sheet, or the window (selecting the parent).
  virtual void hide();
  virtual void removeEventHandler();
  // The dialog's reaction to an option that changed (value: the item's new
  // value), and the set-up of a radio group's buttons.
  virtual void updateUIControl(PigmoraItem* item, ControlRef control, uint32_t value) = 0;
  virtual void InitializeRadioGroups(PigmoraItem* item, ControlRef control) = 0;
  // End the modal loop when one runs.
  virtual void onCancel();
  virtual void onOK();
  // Titles OK and Cancel from "Dialogs" (OK sized to the right, Cancel to
  // the left); a missing button is skipped.
  virtual void setStandardButtonTitles();

  // Runs the window's application-modal loop until onOK or onCancel.
  OSStatus waitForResponse();
  // The window's control of that ID, or null.
  ControlRef getControlByID(OSType signature, SInt32 id) const;
  // Redraws the window's control of that ID when there is one.
  void DrawControlByID(OSType signature, SInt32 id) const;

  // With on: the text is "On" or "True"; without: "Off" or "False";
  // ignoring case.
  static bool checkForBooleanValue(const char* text, bool on);
  // Selects "On" (else "True"), or "Off" (else "False"); whether one was
  // there.
  bool setPPDControlOnOff(PigmoraItem* item, bool on);
  // The index-th option keyword (from 1) copied into buffer (size bytes);
  // its length, 0 when there is none.
  static size_t getIndKeyword(PigmoraItem* item, char* buffer, size_t size, int32_t index);
  // The position (from 1) of the option of that keyword, ignoring case; 0
  // when there is none. A buffer given receives the keyword as the item
  // spells it, respectively the option's display name.
  static uint32_t findItemKeyword(PigmoraItem* item, const char* keyword, char* buffer, size_t size);
  static uint32_t getDisplayNameFromKeyword(PigmoraItem* item, const char* keyword, char* buffer, size_t size);
  // Title := the item's display name, with ":" unless it ends with one (":"
  // without a name); the control is shown, bound to the item and sized to
  // grow to the right within its column (setTitleInColumn).
  void setPigmoraControlTitle(ControlRef control, PigmoraItem* item);
  // -50 without a control. From an empty style, sets each value that is 0
  // or more (font, size, style) with its use flag; the platform status.
  static OSStatus setPigmoraControlFontInfo(ControlRef control, short font, short size, short style);
  // Binds the control to the item, shows it and fills it by its kind.
  void setPigmoraControlData(ControlRef control, PigmoraItem* item);
  // Sets the control to the value by its kind, then updateUIControl.
  // Nothing without an item.
  void setPigmoraControl(ControlRef control, PigmoraItem* item, uint32_t value);
  // Writes the control's state into the item by its kind, then
  // updateUIControl with the item's new value. Nothing without an item.
  void setPPDFromControl(ControlRef control, PigmoraItem* item, uint32_t value);

  WindowRef window() const { return mWindow; }
  WindowRef parentWindow() const { return mParent; }
  bool inModalLoop() const { return mInModalLoop; }

 protected:
  // Installs proc on the window for kUIEventsSpec with the dialog as user
  // data, once per window; the platform status.
  OSStatus installWindowHandler(EventHandlerProcPtr proc);
  // The window's events: a control click remembers the control and the
  // item bound to it and is not handled, so that the platform tracks it (a
  // click without a control: 0); a command goes to processCommand; any
  // other event is not handled.
  OSStatus handleWindowEvent(EventRef event);
  virtual OSStatus processCommand(const HICommand& command) = 0;
  // The option the selected button of a radio group stands for (its
  // control reference); 0 when no button is selected or it stands for none.
  static uint32_t selectedOption(ControlRef group);
  // Ends the modal loop when one runs.
  void endModalLoop();
  // The item bound to a control (its control reference).
  static PigmoraItem* boundItem(ControlRef control);
  static OSType kindOf(ControlRef control);
  // Titles the control within its column, the width the interface file
  // gives it (kept the first time the control is titled): the text cut
  // with an ellipsis where it is longer, the control sized to it growing to
  // the right and never past the column. Nothing for a null control or text.
  void setTitleInColumn(ControlRef control, const char* text);
  // A new window's controls have their columns afresh.
  void forgetColumns() { mColumnWidths.clear(); }

  WindowRef mWindow = nullptr;
  WindowRef mParent;
  bool mInModalLoop = false;
  // The control last clicked and the item bound to it.
  ControlRef mClicked = nullptr;
  PigmoraItem* mClickedItem = nullptr;

 private:
  EventHandlerRef mEventHandler = nullptr;
  EventHandlerUPP mHandlerUPP = nullptr;
  // Each titled control's column width, of the current window.
  std::map<ControlRef, SInt16> mColumnWidths;
};
