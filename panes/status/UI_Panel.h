// UI_Panel: the printer-status pane inside the Print dialog. It moves the
// controls of the interface window "PDEMain" into the dialog's pane, embeds
// the address panel (its two-way switch a static text: the address is set
// through the configure button), creates the status display and drives the
// status queries: each time the pane is shown, the refresh button pressed,
// two-way communication switched on or the address changed, it starts a new
// query (BackgroundQuery), and when the current query's completion command
// arrives it redraws the display. With no address known for the printer it
// asks for the two-way-communication dialog instead.
//
// Dialog thread only; the query worker shares only the display's results
// and address (under the display's results mutex) and reaches them through
// its query's access. Refresh, two-way off and the destructor wait for a
// running query at most kStatusQueryJoinBound; a query that has not ended by
// then is let go, its results and events dropped.
#pragma once

#include <chrono>
#include <memory>

#include "base/CString.h"
#include "platform/hitoolbox.h"
#include "threads/BackgroundQuery.h"

class UI_IPAddressPanel;

namespace statora {

class PDEData;
class PrinterInfoProgressHandler;
class UI_PrinterInfo;

inline constexpr std::chrono::milliseconds kStatusQueryJoinBound{1000};
// The command the pane posts to ask for the two-way-communication dialog.
inline constexpr HICommand kConfigBtnCmdHICmd = {0, FOUR_CHAR_CODE("conf"), {nullptr, 0}};
inline constexpr UInt32 kRefreshCommand = FOUR_CHAR_CODE("cUpd");
// The window the interface file gives the pane's controls in.
inline constexpr const char* kPaneWindowName = "PDEMain";

class UI_Panel {
 public:
  // Builds nothing more than the empty panel when the data names no printer.
  // Otherwise moves the interface into parentPane (growing it, when it is
  // smaller, to hold the interface and 20 pixels below it, the size the
  // pane declares; a pane built again keeps its size), sets the status
  // area's draw procedure and creates the display (stored in pdeData's
  // display field).
  UI_Panel(IBNibRef interfaceFile, ControlRef parentPane, PDEData* pdeData);
  // Stops the query first; then the handlers, the status area, the display,
  // the address panel and the progress handler go.
  ~UI_Panel();
  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  // Installs the handlers (once), shows the status area, reads the
  // preferences list again and, with a display, takes the printer's address
  // from it: with one, a query starts; without one, the pane posts the
  // 'conf' command that opens the two-way-communication dialog.
  void Show();
  // Hides the status area and removes the handlers; a query goes on, and
  // its completion, arriving while hidden, is not handled.
  void Hide();
  // Stops the running query (bounded), clears the display and starts a new
  // query with the display's address.
  void UpdatePrinterInfoUI();
  void CommitUserChanges() {}

  static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* panel);
  // Acts on the command once per event, however many of the panel's
  // handlers see it: 'QWFe' of the current query redraws the display and
  // enables the refresh button, 'cUpd' refreshes, 'IPcb' refreshes when
  // two-way is on and otherwise stops the query and clears the display for
  // good, 'IPcm' takes the new address, refreshes and stores it in the
  // preferences list, 'conf' opens the two-way dialog. Always -9874, so
  // that other handlers see every command too.
  OSStatus ProcessCommandEvent(const HICommand& command, EventRef event);
  OSStatus ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event);
  // The status area's draw procedure: the display's UpdateUI.
  static void DrawPaneProc(ControlRef control, ControlPartCode part);

  bool IsInterfaceBuilt() const { return mInterfaceBuilt; }
  OSStatus GetLastStatus() const { return mLastStatus; }
  UI_PrinterInfo* Display() const { return mDisplay.get(); }
  UI_IPAddressPanel* AddressPanel() const { return mAddressPanel.get(); }
  PrinterInfoProgressHandler* ProgressHandler() const { return mProgressHandler.get(); }
  const BackgroundQuery& Query() const { return mQuery; }
  ControlRef StatusArea() const { return mStatusArea; }

 private:
  void BuildUI(IBNibRef interfaceFile);
  bool MergeEmbedUI(WindowRef window, ControlRef parentPane, Rect& bounds);
  void RemoveHandlers();
  // Stops the query and clears the display: nothing of it is shown again.
  void StopQuery();

  std::unique_ptr<UI_IPAddressPanel> mAddressPanel;
  PDEData* mData;  // not owned
  ControlRef mStatusArea = nullptr;
  ControlRef mArrowsPlace = nullptr;
  ControlUserPaneDrawUPP mDrawProc = nullptr;
  WindowRef mWindow = nullptr;
  EventHandlerUPP mHandlerProc = nullptr;
  EventHandlerRef mWindowHandler = nullptr;
  EventHandlerRef mRefreshHandler = nullptr;
  ControlRef mParentPane;
  Rect mAddressPlace{};
  CString mAddressText;
  std::unique_ptr<CString> mPrinterNameText;
  CFStringRef mPrinterName = nullptr;  // the data's
  bool mInterfaceBuilt = false;
  std::unique_ptr<UI_PrinterInfo> mDisplay;
  std::unique_ptr<PrinterInfoProgressHandler> mProgressHandler;
  BackgroundQuery mQuery{kStatusQueryJoinBound};
  OSStatus mLastStatus = noErr;
  EventRef mLastCommand = nullptr;  // retained: the command event acted on last
};

}  // namespace statora
