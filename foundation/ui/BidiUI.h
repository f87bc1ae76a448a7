// The names shared by the two-way communication panel and dialog: the
// interface file and window, the strings table and its keys, the place of
// the panel in the panes' interface files, and the panel's change bits.
#pragma once

#include "platform/hitoolbox.h"
#include "threads/ProgressHandler.h"  // kBidiStringsFileName, CopyBidiString

constexpr const char* kBidiNibFile = "BidiUI";
constexpr const char* kTwoWayCommDialogName = "Two Way Communcations";
// The texts below come from the strings table kBidiStringsFileName
// (CopyBidiString), except the dialog's window title, which comes from the
// default table.

constexpr const char* kUseBidiComm = "USE_BIDI";               // the panel's switch
constexpr const char* kPrinterAddressCaption = "PRINTER_ADDR";  // caption of the address
constexpr const char* kConfigButton = "CONFIG_BTN";            // the panel's button
constexpr const char* kPrinterNameCaption = "PRINTER_NAME";    // the dialog's printer caption
constexpr const char* kIPAddressCaption = "IP_OR_DNS_NAME";    // hint under the address field
constexpr const char* kEnterTwoWay = "ENTER_TWO_WAY";          // the dialog's heading
constexpr const char* kNoIPAddress = "NO_IP_ADDRESS";          // the dialog's explanation
constexpr const char* kTwoWayTitle = "TWO_WAY_TITLE";          // the dialog's window title
constexpr const char* kIPNotConfigured = "IP_NOT_CONFIG";      // alert: no address typed
constexpr const char* kInvalidIPAddr = "INVALID_IP_ADDRESS";   // alert: a character not allowed
constexpr const char* kPressOkay = "PRESS_OKAY";               // explanation of both alerts

// The user pane of each pane's interface file that gives the panel its place.
constexpr ControlID kIPAddressUser = {FOUR_CHAR_CODE("User"), 101};

// The panel's change bits.
enum : UInt32 {
  kIPAddressChanged = 1,      // a new address was accepted
  kIPAddressModeChanged = 2,  // two-way communication was switched on
};
