#include "PrinterInfoResults.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "ppd/TextConverter.h"

namespace statora {

namespace {

constexpr size_t kLocalizedSize = 256;

void CopyMessage(char* out, const char* text) {
  if (!text) text = "";
  // The length is at most kMaxServerTextBytes, so the terminator always fits in the kMessageSize
  // buffer.
  const size_t length = WholeCharacters(GetApplicationTextEncoding(), text, std::strlen(text), kMaxServerTextBytes);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

void AppendText(CFMutableStringRef to, const char* text) {
  CFStringAppendCString(to, text, GetApplicationTextEncoding());
}

void AppendString(CFMutableStringRef to, CFStringRef text) {
  if (text) CFStringAppend(to, text);
}

// The level formatted with a percentage pattern (" %d%%" and the like).
void AppendLevel(CFMutableStringRef to, const char* pattern, int32_t level) {
  char text[32];
  // Thirty-two bytes hold any int with a short pattern; snprintf cuts anything longer.
  std::snprintf(text, sizeof text, pattern, static_cast<int>(level));
  AppendText(to, text);
}

}  // namespace

// Assigning a fresh object resets every field and releases the records the slots held.
void PrinterInfoResults::Clear() { *this = PrinterInfoResults(); }

void PrinterInfoResults::DumpTrayInfo(const TrayInfo& tray, int32_t slot) {
  // A slot out of range is dropped with no record and no diagnostic line.
  if (slot < 0 || slot >= kMaxTrays) return;
  const int32_t percent = TrayLevelPercent(tray.GetCurrentLevel(), tray.GetMaxLevel());
  // When memory runs out the slot is left empty, and the summary gives no line for an empty tray
  // slot.
  trays[size_t(slot)].reset(new (std::nothrow)
                                PDE_TrayInfo(tray.GetTrayName(), tray.GetMediaName(), slot + 1, percent));
  std::fprintf(stderr, "----- Tray Info -----\n%s\n%s\nMax Level = %d.  Current Level = %d.\n",
               DiagnosticText(tray.GetTrayName()).c_str(), DiagnosticText(tray.GetMediaName()).c_str(),
               static_cast<int>(tray.GetMaxLevel()), static_cast<int>(tray.GetCurrentLevel()));
}

void PrinterInfoResults::DumpColorInfo(const DeviceColorInfo& colorant, int32_t slot) {
  if (slot < 0 || slot >= kMaxColorants) return;
  // The letter string is released when this scope ends; the record keeps a copy of its own.
  CFOwned<CFStringRef> letter(GetLocalizedColorName(colorant.GetColorName()));
  toner[size_t(slot)].reset(
      new (std::nothrow) PDE_TonerInfo(letter, GetTonerLevel(colorant.GetCurrentLevel(), colorant.GetMaxCapacity()),
                                       GetColorIntensity(colorant.GetColorName())));
  std::fprintf(stderr, "----- Color Info -----\n%s\nMax Level = %d.  Current Level = %d.\n",
               DiagnosticText(colorant.GetColorName()).c_str(), static_cast<int>(colorant.GetMaxCapacity()),
               static_cast<int>(colorant.GetCurrentLevel()));
}

void PrinterInfoResults::SetMessages(const char* first, const char* second) {
  CopyMessage(firstMessage, first);
  CopyMessage(secondMessage, second);
}

bool PrinterInfoResults::PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int32_t line) const {
  if (!title || !value) return false;
  if (line == 0) {
    bool any = false;
    // The loop is bounded by both the count and the array size.
    for (int32_t i = 0; i < tonerCount && i < kMaxColorants; ++i) {
      const PDE_TonerInfo* record = toner[size_t(i)].get();
      if (!record) continue;
      // The localized title is appended only with the record in slot 0.
      if (i == 0) {
        char text[kLocalizedSize] = "";
        PDEBundle::GetLocalizedString(CFSTR("Toner Levels"), text, sizeof text);
        AppendText(title, text);
      }
      // Example: C at 50 and K with a level not known give "C 50%, K".
      if (any) AppendText(value, ", ");
      AppendString(value, record->GetTonerName());
      // What the bar shows: at most 100, nothing for a level not known.
      const int32_t percent = ShownTonerPercent(record->GetLevel());
      if (percent >= 0) AppendLevel(value, " %d%%", percent);
      any = true;
    }
    return any;
  }
  if (line < 1 || line > trayCount || line > kMaxTrays) return false;
  const PDE_TrayInfo* record = trays[size_t(line - 1)].get();
  if (!record) return false;
  AppendString(title, record->GetTrayName());
  AppendText(title, " (");
  AppendString(title, record->GetMediaName());
  AppendText(title, ")");
  // Paper present or a level not known: no percentage, as for the supplies.
  if (record->GetLevel() >= 0) AppendLevel(value, " %d%%", record->GetLevel());
  return true;
}

}  // namespace statora
