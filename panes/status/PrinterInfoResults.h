// PrinterInfoResults: what one status query found out: whether the server
// answered, the device's two messages, up to kMaxTrays tray records and up
// to kMaxColorants toner records. The query worker fills one of its own and
// hands it to the display whole (UI_PrinterInfo::StoreResults), so that the
// display always holds one query's results.
//
// Threads: used by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "PrinterInfoRecords.h"
#include "session/DeviceStatus.h"

namespace statora {

class PrinterInfoResults {
 public:
  // 256 bytes: a message of at most 255 and its terminator.
  static constexpr size_t kMessageSize = kMaxServerTextBytes + 1;

  PrinterInfoResults() = default;
  PrinterInfoResults(PrinterInfoResults&&) = default;
  PrinterInfoResults& operator=(PrinterInfoResults&&) = default;

  // Nothing read: no query ended, not connected, no records, empty
  // messages.
  void Clear();

  // The tray record of slot (0 to kMaxTrays - 1; others are ignored): tray
  // slot + 1 with its level as TrayLevelPercent gives it. The record that
  // stood there goes. Writes the tray's diagnostic lines to standard error.
  void DumpTrayInfo(const TrayInfo& tray, int32_t slot);
  // The toner record of slot (0 to kMaxColorants - 1): the colorant's
  // letter, GetTonerLevel of its level and capacity, its colour.
  void DumpColorInfo(const DeviceColorInfo& colorant, int32_t slot);
  // The messages (each cut to 255 bytes; null as "").
  void SetMessages(const char* first, const char* second);

  // Appends summary line `line` to title and value; true when there is one.
  // Line 0: the localized "Toner Levels", and each toner letter with the
  // percentage its bar shows (" %d%%": at most 100; nothing for a level not
  // known), separated by ", "; there is one only when a toner record
  // exists. Line n from 1 to the tray count: tray n's name, " (",
  // its media name, ")" and its level (" %d%%"; nothing for paper present
  // or a level not known).
  bool PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int32_t line) const;

  bool ended = false;      // a query ran to its end with these results
  bool connected = false;  // and got the printer's status
  int32_t tonerCount = 0;  // records in slots 0 to tonerCount - 1
  int32_t trayCount = 0;   // records in slots 0 to trayCount - 1
  char firstMessage[kMessageSize] = {};
  char secondMessage[kMessageSize] = {};
  std::array<std::unique_ptr<PDE_TrayInfo>, kMaxTrays> trays;
  std::array<std::unique_ptr<PDE_TonerInfo>, kMaxColorants> toner;
};

}  // namespace statora
