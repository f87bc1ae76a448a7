// UI_IPAddressPanel: the small panel the printer-status and colour panes
// embed for two-way communication: a switch, the printer's server address
// and a button that opens UI_TwoWayCommDialog. It tells its pane about
// changes by posting command-process events to the pane's window:
// 'IPcm' (kIPAddressChangedHICmd) for a new address, 'IPcb'
// (kBidiCheckboxCmdHICmd) when the switch was applied. The pane stores the
// address in the preferences list. Dialog thread only.
#pragma once

#include <memory>

#include "base/CString.h"
#include "platform/hitoolbox.h"
#include "ui/BidiUI.h"

class UI_TwoWayCommDialog;

class UI_IPAddressPanel {
 public:
  // What the panel's event handler reacts to. The colour pane's panel works
  // by the commands of its controls ('conf' opens the dialog, 'bidi'
  // applies the switch). The printer-status pane's panel gives the check
  // box the ControlID {'bidi', 10} and the button {'conf', 10} and reacts to
  // their control-hit events instead, so that a 'conf' command the pane
  // posts itself reaches the pane.
  enum EventMode { kByCommands, kByControlHits };
  // How the address row shares its width between the caption, the address
  // and the configure button. The colour pane's caption takes a third of
  // it. The printer-status pane's caption takes what its text needs (at
  // most a third), so that the address, which tells the user which printer
  // the pane asks, has the most room.
  enum AddressRow { kCaptionThird, kAddressWidest };

  // Builds the panel inside bounds inset by 2 (at least 250 by 50 pixels,
  // else nothing is built and the panel is not valid), embedded in
  // container when given; every control lies inside the inset bounds. Two-way
  // is on only when asked and an address is given. In check-box mode the
  // switch is a check box; otherwise a static text, and two-way counts as
  // on whenever it is applied.
  UI_IPAddressPanel(WindowRef window, ControlRef container, Rect bounds, const char* address,
                    const char* printerName, bool twoWayOn, bool visible, bool checkBoxMode,
                    EventMode mode = kByCommands, AddressRow row = kCaptionThird);
  // Disposes of the controls and of an open dialog.
  ~UI_IPAddressPanel();
  UI_IPAddressPanel(const UI_IPAddressPanel&) = delete;
  UI_IPAddressPanel& operator=(const UI_IPAddressPanel&) = delete;

  // The pane's window handler passes its events here: 0 when the panel
  // handled it, -9874 otherwise (always while the panel is hidden).
  OSStatus HandleIPAddressPanelEvent(EventHandlerCallRef callRef, EventRef event);
  // Runs the dialog; on OK takes the typed address, shows it, sets
  // kIPAddressChanged and posts 'IPcm'. The dialog's result; 'not!' when it
  // cannot be built or one is running already.
  OSType ShowTwoWayCommuncationsDialog();
  // Applies the switch's state (always on without check-box mode); true,
  // with kIPAddressModeChanged set, when two-way ends up on. False without
  // a switch.
  bool handleBiDi();
  // Two-way on := on. Turning it on without an address opens the dialog
  // (valid panels only); when that does not end with OK two-way goes off
  // again. Enables the address to match and, unless the dialog took an
  // address, posts 'IPcb'. Whether two-way is on.
  bool switchBidiMode(bool on);
  // Check-box mode only (else false): sets the check box and applies it.
  bool setCheckBoxState(bool on);
  // Enables or disables the address text and its caption.
  void enableBidiUI(bool on);
  // Replace the panel's text by a copy; empty or null: none. The address is
  // shown (redrawn); both go to an open dialog.
  void setIPAddress(const char* address);
  void setPrinterName(const char* name);
  // False when no change bit is set. With kIPAddressChanged: copies the
  // address (empty when none) into out (256 bytes) when given and returns
  // true; with only kIPAddressModeChanged: false. Clears all bits.
  bool IPAddressHasChanged(char* out);
  UInt32 ChangedState() const { return mChanged; }
  void ResetState() { mChanged = 0; }
  void show();
  void hide();

  bool isValid() const { return mValid; }
  bool isTwoWayOn() const { return mTwoWayOn; }
  // The address; null when none.
  const char* address() const { return mAddress.Empty() ? nullptr : static_cast<const char*>(mAddress); }
  ControlRef userPane() const { return mUserPane; }

 private:
  bool initialize(ControlRef container);
  bool buildSwitchRow(const Rect& row);
  bool buildAddressRow(const Rect& row);
  void post(const HICommand& command) const;
  bool isShown() const;

  CString mAddress;
  CString mPrinterName;
  bool mTwoWayOn = false;
  bool mValid = false;
  ControlRef mAddressText = nullptr;
  ControlRef mSwitch = nullptr;
  ControlRef mAddressCaption = nullptr;
  ControlRef mSeparator = nullptr;
  ControlRef mConfigButton = nullptr;
  ControlRef mUserPane = nullptr;
  Rect mBounds;
  WindowRef mWindow;
  std::unique_ptr<UI_TwoWayCommDialog> mDialog;
  UInt32 mChanged = 0;
  bool mCheckBoxMode;
  EventMode mMode;
  AddressRow mRow;
};
