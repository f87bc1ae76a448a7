// A small pane for the plug-in skeleton's tests: a title from the bundle's
// strings, a fixed size, and counters of what the skeleton called.
#pragma once

#include "platform/corefoundation.h"
#include "platform/printing.h"

class TestPane {
 public:
  TestPane();
  virtual ~TestPane();
  TestPane(const TestPane&) = delete;
  TestPane& operator=(const TestPane&) = delete;

  bool IsValid() const { return mValid; }
  CFStringRef GetTitle() const { return mTitle; }
  void PaneSize(UInt32& width, UInt32& height) const;
  OSStatus Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane, PMPrintSession session);
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);
  OSStatus Open();
  OSStatus Close();

  // Panes alive, and whether the next one is built invalid.
  static int sLive;
  static bool sFailNext;

 private:
  CFStringRef mTitle = nullptr;
  bool mValid = false;
  int mOpens = 0;
};
