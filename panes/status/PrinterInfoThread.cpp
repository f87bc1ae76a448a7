/*
 * Runs one printer-status query on a worker thread. threadProc reports that it is connecting, and
 * QueryVestrona fills a local PrinterInfoResults with the server's messages, trays and supplies. A
 * query that completes hands its results to the display; every query then updates and ends its
 * progress. Every call to the handler and the display runs inside the shared QueryAccess.
 * cancelProc marks the call ticket as cancelled; QueryVestrona checks the ticket between steps and
 * returns false, and then nothing is stored.
 */
#include "PrinterInfoThread.h"

#include <cstring>

#include "PrinterInfoProgressHandler.h"
#include "UI_PrinterInfo.h"
#include "ppd/TextConverter.h"
#include "session/Localization.h"
#include "session/ServerDevice.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"

namespace statora {

namespace {

// Progress code without a text: clears the caption.
constexpr UInt32 kProgressNoText = 5;

}  // namespace

PrinterInfoThread::PrinterInfoThread(UI_PrinterInfo* printerInfo, PrinterInfoProgressHandler* handler,
                                     std::shared_ptr<QueryAccess> access, const char* address)
    : VEKThread(printerInfo, false), mHandler(handler), mAccess(std::move(access)) {
  if (!address) address = "";
  // A null address counts as empty, and the address is cut so that it fits in mAddress with its
  // terminator.
  const size_t length =
      WholeCharacters(GetApplicationTextEncoding(), address, std::strlen(address), sizeof mAddress - 1);
  std::memcpy(mAddress, address, length);
  mAddress[length] = '\0';
}

PrinterInfoThread::~PrinterInfoThread() {
  cancel();
  mHandler = nullptr;
}

template <typename Report>
void PrinterInfoThread::Report_(Report report) {
  // The handler is checked inside the access, so a report is skipped once the handler is null.
  mAccess->Access([&] {
    if (mHandler) report(*mHandler);
  });
}

void PrinterInfoThread::threadProc(void* arg) {
  auto* printerInfo = static_cast<UI_PrinterInfo*>(arg);
  Report_([](PrinterInfoProgressHandler& h) { h.startProgress(kProgressConnecting, nullptr, 0); });
  PrinterInfoResults results;
  // The results stay local to this thread until the query has completed.
  const bool complete = QueryVestrona(mAddress, results);
  const bool connected = results.connected;
  // A cancelled query stores nothing and reports no error, but its progress is still updated and
  // ended.
  if (complete) {
    results.ended = true;
    // The results are handed over whole, so the display never holds a mix of two queries' results.
    mAccess->Access([&] { printerInfo->StoreResults(std::move(results)); });
    // A completed query that did not connect, including one whose results were cleared, gets an
    // error report, which beeps.
    if (!connected) Report_([](PrinterInfoProgressHandler& h) { h.reportError(0, 0, nullptr, 0); });
  }
  Report_([](PrinterInfoProgressHandler& h) { h.updateProgress(kProgressNoText, nullptr, 0); });
  Report_([](PrinterInfoProgressHandler& h) { h.endProgress(0, nullptr, 0); });
}

void PrinterInfoThread::threadDone(void*) {
  Report_([](PrinterInfoProgressHandler& h) { h.done(); });
}

void PrinterInfoThread::cancelProc() {
  if (mHandler) mHandler->user_cancel();
  mCalls.Cancel();
}

bool PrinterInfoThread::QueryVestrona(const char* address, PrinterInfoResults& results) {
  Vestrona vestrona(address, kStatusCallTimeoutSeconds);
  vestrona.SetCallTicket(&mCalls);
  // A connection that cannot be made still completes the query, with connected false, unless the
  // ticket was cancelled.
  if (!vestrona.ConnectToServer(false)) return !mCalls.IsCancelled();
  // From here on a call that gets no answer (connection lost, reply
  // unreadable, time-out) means the printer's status was not had.
  const int32_t unanswered = mCalls.Unanswered();
  results.connected = true;
  Report_([](PrinterInfoProgressHandler& h) { h.updateProgress(kProgressProcessingStatus, nullptr, 0); });
  if (mCalls.IsCancelled()) return false;

  // Fetching the lists gives the localization session its locale and the
  // server's default encoding.
  vestrona.GetLanguages();
  vestrona.GetEncodings();
  if (mCalls.IsCancelled()) return false;
  ServerInfo* info = vestrona.GetServerInfoObject();
  const bool listed = info && info->GetPrettyNames();
  ServerDevice* device = nullptr;
  char first[PrinterInfoResults::kMessageSize] = "";
  char second[PrinterInfoResults::kMessageSize] = "";
  // Only the first listed device, index 0, is queried.
  if (listed && info->CountPrettyNames() >= 1 && !mCalls.IsCancelled()) {
    if (Localization* localization = vestrona.GetLocalizationObject()) {
      // The localization session is opened and its strings cached before the device and its
      // messages are fetched.
      localization->OpenSession(0);
      localization->CacheStrings();
    }
    device = info->FetchDeviceInfo(0);
    if (device) device->GetMessages(first, second);
  }
  if (mCalls.IsCancelled()) return false;
  if (!listed || mCalls.Unanswered() != unanswered) {
    // Reported as a connection that could not be made.
    results.Clear();
    return true;
  }

  results.SetMessages(first, second);
  if (device) {
    // trayCount serves as both the next slot and the count; trays beyond kMaxTrays are ignored.
    for (auto tray = device->TrayInfoBegin(); tray != device->TrayInfoEnd() && results.trayCount < kMaxTrays; ++tray)
      results.DumpTrayInfo(**tray, results.trayCount++);
    for (auto colorant = device->ColorInfoBegin();
         colorant != device->ColorInfoEnd() && results.tonerCount < kMaxColorants; ++colorant)
      results.DumpColorInfo(**colorant, results.tonerCount++);
  }
  return true;
  // The Vestrona goes here, closing the attribute sessions and disconnecting.
}

}  // namespace statora
