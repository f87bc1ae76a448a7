// UI_CustomRGBDialog: the custom-RGB dialog, opened from the expert-colour
// dialog when the RGB source is "OTHER". It edits the two settings of a
// custom RGB source, its gamma ("*QWRGBOtherGamma") and its white point
// ("*QWRGBOtherWtPt"), in the window "RGBCustomSetup" of the colour
// interface file:
//
//   {'RGBs', 101}, {'RGBs', 201}   the gamma's title and control
//   {'RGBs', 102}, {'RGBs', 202}   the white point's title and control
//   {'RGBs', 103}, {'RGBs', 203}   hidden, never shown
//   {'ok  ', 0}, {'canc', 0}       OK and Cancel
//
// A setting the expert items lack has no row. The dialog is built once and
// shown any number of times, each time modally: OK keeps what the user
// chose, Cancel puts back the values of the moment it was shown. Dialog
// thread only.
#pragma once

#include <cstdint>

#include "UI_PigmoraDialogBase.h"
#include "platform/hitoolbox/nib.h"

class UI_ExpertColor;

inline constexpr const char* kCustomRGBDialogName = "RGBCustomSetup";
// The key of the window's title in the default strings table.
inline constexpr const char* kCustomRGBTitle = "RGBCustomSetup";
inline constexpr OSType kCustomRGBSignature = FOUR_CHAR_CODE("RGBs");

class UI_CustomRGBDialog : public UI_PigmoraDialogBase {
 public:
  // With an interface file and an expert dialog (neither owned), creates
  // the window, titles it and its buttons and runs Initialize. parent is
  // the expert dialog's window.
  UI_CustomRGBDialog(IBNibRef interfaceFile, UI_ExpertColor* expert, WindowRef parent);
  ~UI_CustomRGBDialog() override;

  // verifyRGBControl, the event handler (once); then the dialog is usable.
  bool Initialize();
  // Hides the six rows, then titles and binds the rows of the settings the
  // expert items hold.
  void verifyRGBControl();
  // Keeps the two items' values, sets the controls to them, shows the
  // dialog and waits for OK or Cancel.
  void show() override;
  // Result 1; the items keep what the user chose.
  void onOK() override;
  // Result 0; the items and controls get back the values kept by show.
  void onCancel() override;
  // The controls := the values kept by show.
  bool revertUserSettings();
  // The kept values := the items' defaults, and the controls show them; the
  // items are not changed here.
  bool restoreDefaults();
  // The expert dialog's items go away: a modal loop is ended as by Cancel,
  // and the dialog lets go of the items and its controls.
  void abandon();
  void updateUIControl(PigmoraItem*, ControlRef, uint32_t) override {}
  void InitializeRadioGroups(PigmoraItem*, ControlRef) override {}

  static OSStatus CustomRGBDialogEventHandler(EventHandlerCallRef call, EventRef event, void* dialog);
  // OK, Cancel, and a choice in a setting's pop-up.
  OSStatus processCommand(const HICommand& command) override;

  bool isInitialised() const { return mInitialised; }
  // 1 after OK, 0 after Cancel.
  int result() const { return mResult; }
  PigmoraItem* gammaItem() const { return mGamma; }
  PigmoraItem* whitePointItem() const { return mWhitePoint; }

 private:
  void hideControls();
  // Sets the setting's control to the value.
  void setRow(PigmoraItem* item, SInt32 controlID, uint32_t value);

  IBNibRef mNib;            // not owned
  UI_ExpertColor* mExpert;  // not owned
  PigmoraItem* mGamma = nullptr;
  PigmoraItem* mWhitePoint = nullptr;
  bool mInitialised = false;
  uint16_t mSavedGamma = 0;
  uint16_t mSavedWhitePoint = 0;
  int mResult = 0;
};
