// The display's state: its results, the summary, the address; the drawing
// is in UI_PrinterInfoDrawing.cpp.
#include "UI_PrinterInfo.h"

#include <cstring>

#include "StatusLock.h"
#include "platform/cfowned.h"
#include "ppd/TextConverter.h"

namespace statora {

// The tray geometry is read once from the window. The row pitch is the gap between the first two
// tray titles: with tops at 100 and 118 it is 18, and when the second is not below the first the
// pitch keeps its default.
UI_PrinterInfo::UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel)
    : mWindow(window), mHideToner(hideToner), mBinPaperLevel(binPaperLevel) {
  if (ControlRef area = Control(kTrayAreaID)) GetControlBounds(area, &mTrayArea);
  ControlRef title = Control(0, kTrayTitleBase);
  if (title) GetControlBounds(title, &mTrayTitle0);
  if (ControlRef level = Control(0, kTrayLevelBase)) GetControlBounds(level, &mTrayLevel0);
  if (ControlRef second = Control(0, kTrayTitleBase + 1); title && second) {
    Rect bounds;
    GetControlBounds(second, &bounds);
    if (bounds.top > mTrayTitle0.top) mTrayPitch = SInt16(bounds.top - mTrayTitle0.top);
  }
}

UI_PrinterInfo::~UI_PrinterInfo() = default;

ControlRef UI_PrinterInfo::Control(const ControlID& id) const {
  ControlRef control = nullptr;
  if (!mWindow || GetControlByID(mWindow, &id, &control) != noErr) return nullptr;
  return control;
}

ControlRef UI_PrinterInfo::Control(OSType signature, SInt32 id) const { return Control(ControlID{signature, id}); }

void UI_PrinterInfo::Initialize() {
  // The lock is held through clearing and erasing, so a worker's StoreResults cannot land between
  // them.
  StatusLock lock(mResultsMutex);
  mResults.Clear();
  DrawingPort port(mWindow);
  EraseControlArea(kStatusAreaID);
  DumpStatus("", "");  // no query ended: no icon, no text
  EraseToner();
  EraseTrays();
  HideIconControls();
  HideCMYKControls();
  HideTrayControls();
  EnableRefreshButton(false);
  if (ControlRef refresh = Control(kRefreshButtonID)) Draw1Control(refresh);
  // The erase took the headers too, and the notice in place of the toner
  // bars: the headers are drawn again at once, not when the query ends, and
  // the notice comes back with the toner.
  if (mHideToner) {
    if (ControlRef notice = Control(kTonerHiddenID)) HideControl(notice);
  }
  AdjustFontForHeaders();
  mInitialized = true;
}

void UI_PrinterInfo::UpdateUI() {
  // Nothing is drawn before the first Initialize.
  if (!mInitialized) return;
  DrawingPort port(mWindow);
  // The lock is held for the whole redraw so that trays, messages and toner come from one set of
  // results.
  StatusLock lock(mResultsMutex);
  DrawTrays();
  AdjustFontForHeaders();
  DumpStatus(mResults.firstMessage, mResults.secondMessage);
  DrawToner();
  AdjustFontForHeaders();
}

void UI_PrinterInfo::StoreResults(PrinterInfoResults&& results) {
  // The worker calls this; the results are moved in whole, under the mutex.
  StatusLock lock(mResultsMutex);
  mResults = std::move(results);
}

std::vector<UI_PrinterInfo::SummaryLine> UI_PrinterInfo::CopySummary() {
  std::vector<SummaryLine> lines;
  StatusLock lock(mResultsMutex);
  // Lines are taken until the results report none or a string cannot be created; each line is
  // copied into CStrings so that the caller holds no CF objects once the lock is released.
  for (int32_t line = 0;; ++line) {
    CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
    CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
    if (!title || !value || !mResults.PrepareSummary(title, value, line)) break;
    lines.emplace_back(CString(CFStringRef(title)), CString(CFStringRef(value)));
  }
  return lines;
}

void UI_PrinterInfo::SetServerAddress(const char* address) {
  StatusLock lock(mResultsMutex);
  // A null address is stored as empty.
  if (!address) address = "";
  // The copy is cut to at most kAddressSize - 1 bytes, on a whole-character boundary of the
  // application text encoding, so that no multibyte character is split.
  const size_t length = WholeCharacters(GetApplicationTextEncoding(), address, std::strlen(address), kAddressSize - 1);
  std::memcpy(mServerAddress, address, length);
  mServerAddress[length] = '\0';
}

std::string UI_PrinterInfo::GetServerAddress() {
  StatusLock lock(mResultsMutex);
  // A copy is returned so that the caller can use it outside the lock.
  return mServerAddress;
}

bool UI_PrinterInfo::IsConnected() {
  // The worker writes these results, so even a single field is read under the mutex.
  StatusLock lock(mResultsMutex);
  return mResults.connected;
}

int32_t UI_PrinterInfo::GetTrayCount() {
  StatusLock lock(mResultsMutex);
  return mResults.trayCount;
}

int32_t UI_PrinterInfo::GetTonerCount() {
  StatusLock lock(mResultsMutex);
  return mResults.tonerCount;
}

}  // namespace statora
