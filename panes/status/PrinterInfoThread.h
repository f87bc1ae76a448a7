// PrinterInfoThread: the worker of one status query (a BackgroundQuery's
// worker). It connects to the printer's print server, reads device 0's
// trays, supplies and messages (QueryVestrona), hands them to the display in
// one step and reports its progress, all without touching a control.
//
// Cancelling (cancelProc, from the dialog's thread) marks the progress
// handler cancelled and aborts the client call in flight through the
// query's call ticket; the query then starts no further call and stores
// nothing. The display and the progress handler belong to the pane: the
// worker reaches them only through its query's access, so that a worker let
// go after the bounded join never touches them.
//
// The connection's calls may wait kStatusCallTimeoutSeconds for a reply.
#pragma once

#include <cstdint>
#include <memory>

#include "PrinterInfoResults.h"
#include "session/CallTicket.h"
#include "threads/BackgroundQuery.h"
#include "threads/VEKThread.h"

namespace statora {

class PrinterInfoProgressHandler;
class UI_PrinterInfo;

inline constexpr int32_t kStatusCallTimeoutSeconds = 5;

class PrinterInfoThread : public VEKThread {
 public:
  // The query of `access` against the server at `address` (copied, at most
  // 255 bytes). The display and the handler are the pane's. The gate stays
  // closed until run.
  PrinterInfoThread(UI_PrinterInfo* printerInfo, PrinterInfoProgressHandler* handler,
                    std::shared_ptr<QueryAccess> access, const char* address);
  // Cancels and joins a worker still running.
  ~PrinterInfoThread() override;

  // On the worker: start (connecting), the query, its results to the display
  // when it was not cancelled, an error (a beep) when it did not get the
  // printer's status, update (no text), end.
  void threadProc(void* printerInfo) override;
  // On the dialog's thread.
  void cancelProc() override;
  // On the worker: the completion command.
  void threadDone(void* printerInfo) override;

  // On the worker: connects to address and reads device 0 into results.
  // A query that connected but lost the connection, could not read a reply
  // or timed out on a call ends as one that could not connect: not
  // connected, nothing read. False when the query was cancelled (results
  // then incomplete).
  bool QueryVestrona(const char* address, PrinterInfoResults& results);

 private:
  // Runs report(handler) through the query's access.
  template <typename Report>
  void Report_(Report report);

  PrinterInfoProgressHandler* mHandler;  // the pane's
  std::shared_ptr<QueryAccess> mAccess;
  char mAddress[PrinterInfoResults::kMessageSize] = {};
  CallTicket mCalls;
};

}  // namespace statora
