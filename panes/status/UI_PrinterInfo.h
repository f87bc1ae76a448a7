// UI_PrinterInfo: the printer-status pane's display. It holds the results
// of the last status query (PrinterInfoResults) and draws them into the
// controls of the pane's window: a bar per tray with its number, name,
// media and level, a bar per colorant with its letter and level, a status
// icon and a status text. It also turns its results into the Print
// dialog's summary lines.
//
// Threads: everything runs on the dialog's thread, except StoreResults,
// which the query worker calls through its query's access. The results and
// the server address are guarded by the results mutex; the drawing reads
// the results under it, so that it and the summary see one query's results
// whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "PrinterInfoResults.h"
#include "base/CString.h"
#include "platform/hitoolbox.h"
#include "threads/VEKMutex.h"

namespace statora {

class PrinterInfoProgressHandler;

// Controls of the pane's window (interface file "Statora", window
// "PDEMain") that the display draws into.
inline constexpr ControlID kStatusAreaID = {FOUR_CHAR_CODE("UseR"), 1000};   // the whole status area
inline constexpr ControlID kTonerAreaID = {FOUR_CHAR_CODE("TonR"), 1000};    // the toner bars
inline constexpr ControlID kTonerHiddenID = {FOUR_CHAR_CODE("StaT"), 1004};  // notice in their place
inline constexpr ControlID kTrayAreaID = {FOUR_CHAR_CODE("TraY"), 1000};     // the tray bars
inline constexpr ControlID kStatusTextID = {FOUR_CHAR_CODE("StaT"), 1002};
inline constexpr ControlID kRefreshButtonID = {FOUR_CHAR_CODE("cUpd"), 1000};
inline constexpr OSType kIconSignature = FOUR_CHAR_CODE("IcOn");
enum : SInt32 { kIconMessage = 1000, kIconNotConnected = 1001, kIconUnused = 1002, kIconReady = 1003 };
// Labels: {0, base + slot}.
enum : SInt32 { kTrayTitleBase = 130, kTrayLevelBase = 150, kTonerLevelBase = 200, kTonerLetterBase = 500 };
// In bin-paper-level mode the tray bars move right by this much, making
// room for the wider level labels.
inline constexpr SInt16 kBinPaperShift = 53;
// The distance between two tray rows when the interface file gives no
// second row.
inline constexpr SInt16 kDefaultTrayPitch = 27;

class UI_PrinterInfo {
 public:
  static constexpr size_t kAddressSize = 256;
  using SummaryLine = std::pair<CString, CString>;  // title, value

  // Records the layout of the tray area and of the first tray's labels.
  // Nothing is drawn before Initialize.
  UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel);
  ~UI_PrinterInfo();
  UI_PrinterInfo(const UI_PrinterInfo&) = delete;
  UI_PrinterInfo& operator=(const UI_PrinterInfo&) = delete;

  // Clears the results and the display: no query ended, no bars, icons,
  // labels and the hidden-toner notice hidden, no status text, the refresh
  // button disabled; the headers drawn again. Marks the display
  // initialised.
  void Initialize();
  // When initialised, draws the trays, the status and the toner from the
  // results held.
  void UpdateUI();

  // The query worker, through its access: the query's results replace the
  // ones held, in one step.
  void StoreResults(PrinterInfoResults&& results);
  // The summary lines of the results held, taken in one step: line 0 (the
  // toner line), then one per tray, while PrepareSummary gives one. Empty
  // when there is no toner line.
  std::vector<SummaryLine> CopySummary();

  // Drawing, with the window's port (results mutex held by the callers
  // above).
  void DrawTrays();
  void AddTrayLabels(int32_t slot);
  void DrawToner();
  void AddTonerLabels(int32_t slot);
  void EraseToner();
  void EraseTrays();
  void EraseControlArea(const ControlID& id);
  // Connected: icon 1003 and the first message when there is no second
  // one; icon 1000 and the second message in red when there is. A query
  // that ended without the printer's status: icon 1001 and the localized
  // "Printer Not Reached". No query ended: no icon, no text. The text is
  // cut with an ellipsis to the control's width.
  void DumpStatus(const char* firstMessage, const char* secondMessage);
  // Hides the four icons, then shows {'IcOn', number}.
  void DisplayIcon(SInt32 number);
  void HideIconControls();
  void HideTrayControls();
  void HideCMYKControls();
  void AdjustFontForHeaders();
  void EnableRefreshButton(bool on);

  // The address the next query asks (at most 255 bytes, cut at a character
  // boundary).
  void SetServerAddress(const char* address);
  std::string GetServerAddress();

  bool IsInitialized() const { return mInitialized; }
  WindowRef GetWindow() const { return mWindow; }
  bool HidesToner() const { return mHideToner; }
  bool ShowsBinPaperLevel() const { return mBinPaperLevel; }
  PrinterInfoProgressHandler* GetProgressHandler() const { return mHandler; }
  void SetProgressHandler(PrinterInfoProgressHandler* handler) { mHandler = handler; }
  // The results held, as far as tests and the pane ask.
  bool IsConnected();
  int32_t GetTrayCount();
  int32_t GetTonerCount();

 private:
  ControlRef Control(const ControlID& id) const;
  ControlRef Control(OSType signature, SInt32 id) const;
  void DrawTrayBar(int32_t slot, const PDE_TrayInfo& tray, SInt16 left, SInt16 top);
  void DrawTonerBar(int32_t slot, const PDE_TonerInfo& toner, SInt16 left, SInt16 bottom);

  WindowRef mWindow;
  bool mInitialized = false;
  bool mHideToner;
  bool mBinPaperLevel;
  PrinterInfoProgressHandler* mHandler = nullptr;  // not owned
  // Bounds recorded at construction: the tray area, tray 1's title and
  // level labels.
  Rect mTrayArea{};
  Rect mTrayTitle0{};
  Rect mTrayLevel0{};
  // The distance between two trays' rows: that of the interface file's
  // label rows, so that each bar sits beside its labels.
  SInt16 mTrayPitch = kDefaultTrayPitch;
  VEKMutex mResultsMutex;
  PrinterInfoResults mResults;             // guarded by mResultsMutex
  char mServerAddress[kAddressSize] = {};  // guarded by mResultsMutex
};

}  // namespace statora
