// UI_Panel: the colour pane inside the Print dialog. It moves the controls
// of the interface window "PDEMain" into the dialog's pane: the print-mode
// box (standard colour, grayscale, expert colour and the Settings button
// that opens the expert-colour dialog), up to five colour options of the
// PPD (UI_PigmoraControls), the address panel with its two-way switch and
// the chasing arrows of the fetch. It starts the colour data's fetch of the
// expert items whenever the address or the two-way switch changes, and on
// the first Show when no finished list exists; while a fetch runs the pane
// is not ready: the Settings button is disabled, the expert dialog holds no
// list and clicks on the pane's controls are refused with a beep. The
// fetch's completion hands the new list to the expert dialog, or shows its
// error and switches two-way off.
//
// The one event handler sits on the window (while shown) and on the box and
// the option controls (from the first Show on); an event that reaches it
// more than once is acted on once. A control hit acts only for a control
// without a command: one with a command is served by its command.
//
// Dialog thread only. The colour data must outlive the panel, and must go
// before it: deleting the data stops the fetch that reports to the panel's
// progress handler.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "platform/hitoolbox.h"

class ExpertColorFeatures;
class PigmoraData;
class PigmoraPaneItemList;
class PigmoraProgressHandler;
class UI_ExpertColor;
class UI_IPAddressPanel;

namespace pigmora {

class UI_PigmoraControls;

// The window the interface file gives the pane's controls in.
inline constexpr const char* kPaneWindowName = "PDEMain";
inline constexpr ControlID kColorModeBox = {FOUR_CHAR_CODE("Box "), 101};
inline constexpr ControlID kStandardRadioControl = {FOUR_CHAR_CODE("sRd1"), 301};
inline constexpr ControlID kExpertRadioControl = {FOUR_CHAR_CODE("sRd1"), 302};
inline constexpr ControlID kGrayscaleRadioControl = {FOUR_CHAR_CODE("sRd1"), 303};
inline constexpr ControlID kExpertSettingsControl = {FOUR_CHAR_CODE("Cntl"), 108};
// The print modes, as kept under ".ColorMode".
enum PrintMode : int { kStandardPrintMode = 1, kExpertPrintMode = 2, kGrayscalePrintMode = 3 };

class UI_Panel {
 public:
  // Valid only when all three are given, the data names a printer and the
  // build succeeds (status 0).
  UI_Panel(IBNibRef interfaceFile, ControlRef parentPane, PigmoraData* colourData);
  // Removes the handlers; the pane's controls, the address panel, the
  // expert dialog and the progress handler go.
  virtual ~UI_Panel();
  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  bool IsValid() const { return mValid; }
  // Installs the handlers (each once), shows the printer's address and
  // two-way switch from the preferences list, and brings the expert items
  // up to date (a finished list is handed over, else a fetch starts).
  void Show();
  // Removes the window's handler; a completion arriving while hidden is
  // taken up by the next Show.
  void Hide();
  // Every control writes its item when used: nothing is pending.
  void CommitUserChanges() {}

  static OSStatus EventHandler(EventHandlerCallRef call, EventRef event, void* panel);
  OSStatus ProcessIPAddressEvent(EventHandlerCallRef call, EventRef event);
  // The command of an event (event may be null): -9874 but for 'EClr' and
  // the pane options' commands (0). 'QWFe' acts only for the current fetch.
  OSStatus ProcessCommandEvent(const HICommand& command, EventRef event);
  OSStatus ProcessControlHit(ControlRef control);
  // Applies 'StdR', 'ExpR' or 'GryR' (or 301 to 303): the colour-mode
  // control, the radios, the expert settings' defaults for standard and
  // grayscale, the mode value and its title. -9874 in every case.
  OSStatus HandleColorModeRadioButtonCommand(UInt32 command);
  // 1 standard, 2 expert, 3 grayscale: that radio on, the others off, 0;
  // any other mode -9874.
  OSStatus SetColorModeRadioButtons(int mode);
  void SetColorModeButton(int mode);
  void EnableExpertSettings(bool on);
  bool CanHandle() const { return mReady; }
  // A new fetch: not ready, the expert dialog's list stale, the fetch
  // started with the address panel's address and switch.
  void SettingsChanged();
  void InitializeExpertColorList();
  // Takes over a finished fetch: true when it had no error.
  bool UpdateExpertColorUI();

  OSStatus GetLastStatus() const { return mStatus; }
  UI_ExpertColor* ExpertDialog() const { return mExpertDialog.get(); }
  UI_IPAddressPanel* AddressPanel() const { return mAddressPanel.get(); }
  UI_PigmoraControls* PaneControls() const { return mPaneControls.get(); }
  PigmoraProgressHandler* ProgressHandler() const { return mProgressHandler.get(); }

 private:
  void BuildUI(IBNibRef interfaceFile);
  bool MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds);
  bool SetupColorMode();
  OSStatus SetColorModeRadioButtonText();
  void SetupColorModeValue();
  ExpertColorFeatures* Features() const;
  // The finished expert list of the features, when it is valid.
  bool HasFinishedList() const;
  // Whether a click on the control is one the pane refuses while not
  // ready: a control of the pane but not of the address panel.
  bool IsLockedControl(ControlRef control) const;
  // Embeds the control in the container and keeps it to dispose of.
  OSStatus Embed(ControlRef control, ControlRef container);
  void InstallHandler(ControlRef control);
  // True the first time an event is seen; retains it.
  bool FirstSight(EventRef event);

  PigmoraData* mData;  // not owned
  std::unique_ptr<PigmoraProgressHandler> mProgressHandler;
  std::unique_ptr<UI_IPAddressPanel> mAddressPanel;
  std::unique_ptr<UI_ExpertColor> mExpertDialog;
  WindowRef mWindow = nullptr;
  EventHandlerUPP mHandlerProc = nullptr;
  EventHandlerRef mWindowHandler = nullptr;
  std::vector<EventHandlerRef> mControlHandlers;  // installed once, on the first Show
  bool mControlHandlersInstalled = false;
  PigmoraPaneItemList* mPaneItems = nullptr;  // not owned
  std::unique_ptr<UI_PigmoraControls> mPaneControls;
  ControlRef mParentPane;
  ControlRef mColorModeBox = nullptr;
  ControlRef mStandardRadio = nullptr;
  ControlRef mGrayscaleRadio = nullptr;
  ControlRef mExpertRadio = nullptr;
  ControlRef mSettingsButton = nullptr;
  Rect mAddressPlace{};
  std::vector<ControlRef> mEmbedded;  // moved into the pane; disposed of with it
  CString mPrinterName;
  CString mAddress;
  bool mValid = false;
  OSStatus mStatus = noErr;
  bool mReady = false;
  CFStringRef mStandardTitle = nullptr;
  CFStringRef mExpertTitle = nullptr;
  CFStringRef mGrayscaleTitle = nullptr;
  CFStringRef mPrintModeTitle = nullptr;
  EventRef mLastEvent = nullptr;  // retained: the event acted on last
};

}  // namespace pigmora
