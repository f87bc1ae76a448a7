// UI_TwoWayCommDialog: the modal dialog in which the user types the server
// address of a printer (window "Two Way Communcations" of the interface file
// "BidiUI"). Dialog thread only.
#pragma once

#include "platform/hitoolbox/nib.h"
#include "ui/UI_DialogWait.h"

// Texts of the dialog are kept to this many bytes (cut at a character
// boundary), in buffers of kTwoWayTextSize.
constexpr size_t kTwoWayTextSize = 256;
// Copies text (empty for null) into out (kTwoWayTextSize bytes), cut to at
// most kTwoWayTextSize - 1 bytes at a character boundary. Returns its length.
size_t CopyTwoWayText(char* out, const char* text);

class UI_TwoWayCommDialog : public UI_DialogWait {
 public:
  // Copies the texts (empty for null) and builds the window; valid when
  // that worked.
  UI_TwoWayCommDialog(WindowRef parent, const char* address, const char* printerName);
  // Removes the handler, disposes of the window and the interface file.
  ~UI_TwoWayCommDialog() override;

  // Needs the plug-in bundle recorded: opens "BidiUI", creates the window,
  // titles the buttons, finds the address field {'paed', 0} and the printer
  // field {'pnam', 0} (both required), titles the window with
  // "TWO_WAY_TITLE" from the default strings table, installs the handler and
  // fills the static texts that exist. True when all required steps worked.
  bool InitializeUI();
  bool isValid() const { return mValid; }

  // Fills the two fields (an address that does not convert: empty), gives
  // the address field the focus and shows the dialog.
  void show() override;
  // Shows the dialog and runs its modal loop; on OK copies the typed address
  // into out (kTwoWayTextSize bytes) when given. The result ('ok  ',
  // 'not!'; 0 when the loop could not run).
  OSType waitforResults(char* out);

  // On OK: 1 for an address of letters, digits, '-' and '.'; otherwise an
  // alert (with a beep first for an empty field): -1 when the user cancels
  // it, else 0 (the dialog stays open).
  int validateInput() override;
  void onOK() override;
  void onCancel() override;

  // The address field's text into out (kTwoWayTextSize bytes, NUL-terminated);
  // its length.
  size_t getServerNameField(char* out) const;
  // False for null; true when every character is an ASCII letter, a digit,
  // '-' or '.' (an empty text passes).
  static bool validateAddress(const char* text);
  void setPrinterField(const char* text);
  void setServerNameField(const char* text);

  // The panel's copies (cut as above).
  void setAddress(const char* address);
  void setPrinterName(const char* name);

 private:
  void setStaticTexts();

  ControlRef mAddressField = nullptr;
  ControlRef mPrinterField = nullptr;
  IBNibRef mNib = nullptr;
  OSType mDialogResult = 0;
  char mAddress[kTwoWayTextSize] = {};
  char mPrinterName[kTwoWayTextSize] = {};
  bool mValid = false;
};
