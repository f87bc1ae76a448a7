// UI_ExpertColor: the expert-colour dialog of the colour pane, a sheet of
// the print dialog with one control per expert colour option (keyword
// indexes 1 to 16, ExpertColorKeywords.h) laid out along a colour-flow
// diagram whose arrows are user panes {'Line', n} drawn from the dialog's
// state flags. It keeps the options consistent with one another, shows the
// server's device links in place of the options they replace, opens the
// custom-RGB dialog (UI_CustomRGBDialog.h) and ends with OK (keep), Cancel
// (the values of the moment it was shown) or resets everything with
// Defaults. Local mode works over the PPD's expert items, server mode over
// the server-fed ones (PigmoraBIDIItemList.h).
//
// How a host drives it: the pane creates it once with the print dialog's
// window, hands it each finished fetch (setExpertColorFeatures) and shows
// it (show: a sheet, returns at once). From then on the dialog is driven by
// the ordinary events of its window "PigmoraUI" (window()): a click on a
// control followed by its command (headless::Click on a check box, a radio
// button or a push button; headless::ChooseMenuItem on a pop-up), so that
// the buttons {'ok  ', 0} (OK), {'canc', 0} (Cancel), {'defs', 0}
// (Defaults, command 'rvrt') and {'cust', 0} (the custom-RGB dialog,
// command 'cust') act as a user's click does. The custom-RGB dialog runs an
// application-modal loop on its window "RGBCustomSetup": a responder
// (headless::AddResponder) acts in it the same way. OK and Cancel close
// the window; the next show builds it again.
//
// The dialog never waits for the print server: it works from the item list
// it was handed, and drops that list (resetExpertColorItemsList) when the
// pane starts a fetch, which deletes the old items; it takes a new list
// only from setExpertColorFeatures after the fetch's completion.
//
// Dialog thread only. One expert dialog at a time per process: the text
// panes of the flow diagram draw for gPGUI.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "UI_CustomRGBDialog.h"
#include "UI_PigmoraDialogBase.h"
#include "platform/hitoolbox/nib.h"
#include "platform/quickdraw.h"

class ExpertColorFeatures;
class PigmoraItemList;

inline constexpr const char* kPigmoraNibFile = "Pigmora";
inline constexpr const char* kPigmoraDialogName = "PigmoraUI";

// Signatures of the window's controls: {'PGMA', 100 + k} the title and
// {'PGMA', 200 + k} the control of option k; {'BIDI', 200 + k} option k's
// control in server mode; {'Line', n} the flow diagram's panes.
inline constexpr OSType kPigmoraSignature = FOUR_CHAR_CODE("PGMA");
inline constexpr OSType kBidiSignature = FOUR_CHAR_CODE("BIDI");
inline constexpr OSType kLineSignature = FOUR_CHAR_CODE("Line");
inline constexpr ControlID kCustomButtonID = {FOUR_CHAR_CODE("cust"), 0};
inline constexpr ControlID kDefaultsButtonID = {FOUR_CHAR_CODE("defs"), 0};
inline constexpr ControlID kRGBDeviceLinkTextID = {FOUR_CHAR_CODE("dev1"), 0};
inline constexpr ControlID kCMYKDeviceLinkTextID = {FOUR_CHAR_CODE("dev2"), 0};
// The output box the paths end in.
inline constexpr ControlID kOutputBoxID = {FOUR_CHAR_CODE("outb"), 0};
// The diagram's captions {'PGMA', 501} to {'PGMA', 504}.
inline constexpr SInt32 kFirstCaptionID = 501;

// Commands of the window.
inline constexpr UInt32 kCmdRevert = FOUR_CHAR_CODE("rvrt");
inline constexpr UInt32 kCmdCustom = FOUR_CHAR_CODE("cust");

// Keys of the default strings table.
inline constexpr const char* kExpertColorTitle = "ExpertColor";
inline constexpr const char* kCustomSetupTitle = "CustomSetup";
inline constexpr const char* kDevLinkInUseKey = "DevLinkInUse";
inline constexpr const char* kEPSTitle = "EPS";
inline constexpr const char* kOtherFormatsTitle = "Other formats";

// The flow diagram's line panes: 1 to 26 keep their bounds; 101 and 102 are
// drawn only. 25 and 26 are the black overprint control's own path, shown
// when black overprint is there too: from the path into black overprint
// down into the control, and from the control up into the output.
inline constexpr int kLineCount = 26;

class UI_ExpertColor : public UI_PigmoraDialogBase {
 public:
  // With the print dialog's window (not owned): sets gPGUI and builds the
  // window, hidden (initializeUI).
  explicit UI_ExpertColor(WindowRef parent);
  // Disposes of the window, the custom-RGB dialog, the line rectangles and
  // the interface file.
  ~UI_ExpertColor() override;

  // Builds the window when it is not valid: 0, or the colour error 8 (no
  // parent window, or the window cannot be created), 1 (no plug-in bundle),
  // 7 (the interface file cannot be opened).
  uint32_t initializeUI();
  // initializeUI, then on 0 the handler and the binding's result; a failure
  // beeps and gives its code.
  uint32_t createPigmoraWindow();

  // Keeps the features (not owned) and binds their expert list: the result
  // of setExpertColorItemsList; 0 for none.
  uint32_t setExpertColorFeatures(ExpertColorFeatures* features);
  // Keeps the list (not owned) and binds it: 0; 15 for a list of another
  // kind, 6 for one without items (nothing bound). 0 for none.
  uint32_t setExpertColorItemsList(PigmoraItemList* list);
  // A fetch starts and deletes the items: the list is dropped, the controls
  // let go of the items, a window that is shown is closed (the items keep
  // their values), and show does nothing until setExpertColorFeatures.
  void resetExpertColorItemsList();

  // With the items current: takes the snapshot, builds and binds the window
  // and shows it as a sheet of the print dialog; returns at once. Nothing
  // while the items are not current; a beep when the window cannot be built.
  void show() override;
  // With a list: the same, then the application-modal loop until OK or
  // Cancel.
  virtual void showmodal();
  // Hide the dialog and end a modal loop; Cancel first puts the snapshot
  // back. The window is closed by the event handler after either.
  void onOK() override;
  void onCancel() override;
  void onRevert();
  // Every item back to its default, the custom-RGB dialog's too; the
  // controls follow when the window exists. The pane calls it when the user
  // chooses standard colour or grayscale.
  void setExpertColorDefaults();
  // The snapshot back into the items (and the controls).
  void restoreSettings();
  bool revertUserSettings();
  // Every control set to its item's value; false without a list.
  bool syncFeatureSettingsToUI();
  void setUIControlToValue(PigmoraItem* item, uint32_t value);
  // Selects option k's "ON" (else "True"), or "OFF" (else "False"),
  // ignoring case.
  void setUIControlOnOff(int k, bool on);
  void EnableUIControl(int k);
  void DisableUIControl(int k);
  void enableRGBCustomSettings(bool on);
  // Opens the custom-RGB dialog (built on first use) modally; true when it
  // ended with OK.
  bool ShowCustomRGBDialog();
  // Shows the alert for a colour error code; false for 0, true for any
  // other. A code without a text of its own shows the generic text with
  // its number.
  bool handlePigmoraError(uint32_t code);
  // The alert's explanation of a code: its own text, else the generic text
  // with the number; null for 0. A new string the caller releases.
  static CFStringRef ErrorExplanation(uint32_t code);
  void setStandardButtonTitles() override;

  void updateUIControl(PigmoraItem* item, ControlRef control, uint32_t value) override;
  void InitializeRadioGroups(PigmoraItem* item, ControlRef control) override;

  // Option k's control and title (server mode: its 'BIDI' control first).
  ControlRef getPigmoraUIControl(int k) const;
  ControlRef getPigmoraUITitle(int k) const;
  bool IsDeviceLinkEnabled() const;
  // The device-link display for a changed option; true when a link is in
  // use.
  bool CheckForDeviceLink(PigmoraItem* item);

  // ---- The flow diagram ----------------------------------------------------
  void InitializeLineHandlers();
  static void PigmoraDrawArrorProc(ControlRef control, ControlPartCode part);
  void DrawLineProc(ControlRef control);
  void ShowUIArrow(int n);
  void HideUIArrow(int n);
  // 'Line' n back to its kept bounds; with erase, a shown line is drawn
  // anew and its old place repainted.
  void setControlRect(int n, bool erase);
  // 'Line' b takes the union of the kept bounds of a and b, as an arrow or
  // a line across its direction.
  void joinDialogArrows(int a, int b, bool arrow, bool horizontal);
  // 'Line' n starts 4 pixels after the shown option control (BIDI first in
  // server mode); true when it moved.
  bool adjustArrowWidth(SInt32 controlNumber, int n);
  // Lays out the path of a newly bound option.
  void initializeUIControl(PigmoraItem* item, ControlRef control);
  // The diagram laid out for the options shown: a line joins the next
  // control shown, a row without its option is not drawn, every arrow ends
  // on the frame it enters or on the next line.
  void adjustHiddenControls();
  static void DrawHorizontalLine(Rect rect);
  static void DrawVerticalLine(Rect rect);
  static void DrawHorizontalArrow(Rect rect);
  static void DrawVerticalArrow(Rect rect, bool up);
  static void DrawText(Rect rect, CFStringRef text);
  static void DrawEPSText(Rect rect);
  static void DrawOtherFormatsText(Rect rect);

  static OSStatus WindowEventHandler(EventHandlerCallRef call, EventRef event, void* dialog);
  // The buttons' commands and the options' choices.
  OSStatus processCommand(const HICommand& command) override;

  // State, for the pane and for tests.
  bool isWindowValid() const { return mWindowValid; }
  bool areItemsCurrent() const { return mItemsCurrent; }
  bool areItemsPresent() const { return mItemsPresent; }
  bool isServerMode() const { return mServerMode; }
  bool isSpotColorsOn() const { return mSpotColorsOn; }
  bool isPureBlackOn() const { return mPureBlackOn; }
  bool isBlackOverprintOn() const { return mBlackOverprintOn; }
  bool isRGBSimulationPath() const { return mRGBSimulationPath; }
  bool isRGBOutputPath() const { return mRGBOutputPath; }
  bool isRGBSourceNone() const { return mRGBSourceNone; }
  // Whether the custom button of the current window was moved down for the
  // device-link texts; a new window starts with it unmoved.
  bool isCustomButtonMoved() const { return mCustomButtonMoved; }
  bool isCustomButtonHidden() const { return mCustomButtonHidden; }
  PigmoraItemList* itemList() const { return mItemList; }
  UI_CustomRGBDialog* customRGBDialog() const { return mCustomRGB.get(); }
  // The kept bounds of 'Line' n (1 to kLineCount); an empty rectangle when
  // there is no table.
  Rect lineRect(int n) const;

 private:
  void initializeStrings();
  void InitializeSpecialOptions();
  void InitializeSpecialKeywords();
  void InitializeDeviceLink();
  uint32_t InitializeUIFromPPD();
  void resetControls();
  // Removes the handler, drops the custom-RGB dialog, disposes of the window
  // and the line rectangles.
  void closeWindow();
  void resetUI();

  void RGBSourceHandler(PigmoraItem* item, uint32_t value);
  void HandleRGBSeperation(PigmoraItem* item, ControlRef control, uint32_t value);
  void HandleCYMKSimSpeed(PigmoraItem* item, ControlRef control, uint32_t value);
  void HandleSpotColor(PigmoraItem* item, uint32_t value);
  void PureBlacksHandler(PigmoraItem* item, uint32_t value);
  void HandleBlackOverprint(PigmoraItem* item, uint32_t value);
  void HandleBlackOverprintStyle(PigmoraItem* item, ControlRef control);
  void setBidiRGBSimulation(PigmoraItem* item, ControlRef control);
  void InitializeBidiCMYKSimSpeed(PigmoraItem* item, ControlRef control);
  void InitializeBidiRGBSimulation(PigmoraItem* item, ControlRef control);
  void InitializeBidiBlackOverprint(PigmoraItem* item, ControlRef control);
  // The switch state of an on/off option's value.
  bool switchState(PigmoraItem* item, uint32_t value, bool previous, bool valueTest) const;
  PigmoraItem* itemOf(int k) const;
  // Option k's control and title enabled or disabled, and its item marked.
  void setUIControlEnabled(int k, bool on);
  void redrawLines(std::initializer_list<int> lines);
  // The device-link text: the "DevLinkInUse" format with the link's name.
  void setDeviceLinkText(const ControlID& id, const char* linkName);
  // The layout of each path (adjustHiddenControls), from the kept bounds
  // and the controls shown; the RGB paths also from the device link in use.
  void layoutRGBPaths();
  void layoutCMYKPath();
  void layoutSpotPath();
  void layoutBlackPaths();
  // The black overprint control in the flow's place when black overprint
  // is missing, else in its own.
  void placeOverprintControls();
  // The spot arrow's bounds: from the spot control, the bottom band only
  // while spot colours are on.
  Rect spotArrowBounds() const;
  // Moves 'Line' n, repainting what it leaves when it is shown.
  void setLineBounds(int n, const Rect& bounds);
  // 'Line' n as the interface file has it: kept bounds and visibility.
  void restoreLine(int n);
  // 'Line' b takes the union of the current bounds of a and b; a is hidden.
  void bridgeLines(int a, int b, bool arrow, bool horizontal);
  // Whether the option control {'PGMA', controlNumber} is shown in its row.
  bool isShownInRow(SInt32 controlNumber) const;
  void redrawRGBPaths();
  bool rgbLinkInUse() const { return mRGBDeviceLink[0] != '\0'; }
  // Overprint style is enabled exactly when black overprint is on and pure
  // black too (each when the list has it).
  void updateOverprintStyle();
  // Whether the black overprint control has a path of its own (25 and 26):
  // black overprint is shown too.
  bool overprintControlHasOwnPath() const;
  // The state of the option in black overprint's place on the flow (black
  // overprint, else its control), which lines 18 and 20 lead through.
  bool flowOverprintOn() const;
  // The pen of a path that is on or off, and a line pane's drawing.
  static void SetPathPen(bool on);
  void DrawLine(int n, Rect bounds);

  ControlUserPaneDrawUPP mArrowDrawProc = nullptr;
  std::unique_ptr<UI_CustomRGBDialog> mCustomRGB;
  // The custom-RGB dialog was let go while its modal loop ran: deleted when
  // the loop has returned.
  bool mDropCustomRGB = false;
  IBNibRef mNib = nullptr;
  PigmoraItemList* mItemList = nullptr;  // not owned
  std::unique_ptr<Rect[]> mLineRects;
  // Which lines the interface file shows.
  std::bitset<kLineCount + 1> mLinesShownFirst;
  // The black overprint control's own place: its title and its control.
  Rect mOverprintControlPlace[2] = {};
  ExpertColorFeatures* mFeatures = nullptr;  // not owned
  bool mServerMode = false;
  bool mSpotColorsOn = false;
  bool mPureBlackOn = false;
  bool mRGBSimulationPath = true;
  bool mRGBOutputPath = true;
  bool mRGBSourceNone = false;
  bool mBlackOverprintOn = false;
  // The states of black overprint (10) and of its control (12).
  bool mOverprintOn = false;
  bool mOverprintControlOn = false;
  bool mItemsPresent = false;
  bool mWindowValid = false;
  bool mItemsCurrent = false;
  bool mCustomButtonMoved = false;
  bool mCustomButtonHidden = false;
  char mSepOutKeyword[256] = {};
  char mSepSimKeyword[256] = {};
  char mFastKeyword[256] = {};
  char mBetterKeyword[256] = {};
  char mFullOutputKeyword[256] = {};
  char mTextOnlyKeyword[256] = {};
  char mTextGraphicsKeyword[256] = {};
  char mCMYKDeviceLink[256] = {};
  char mRGBDeviceLink[256] = {};
};

// The dialog the flow diagram's draw procedure draws for.
extern UI_ExpertColor* gPGUI;
