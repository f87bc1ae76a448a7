// Access to the plug-in's own bundle: the plug-in runs inside a host
// application, so its strings and files are never the main bundle's. Runs on
// the print dialog's event thread.
#pragma once

#include "platform/corefoundation.h"

class PDEBundle {
 public:
  // Records the plug-in bundle (not retained: it outlives every user). Each
  // pane object's constructor calls it before any string is looked up.
  static void InitBundle(CFBundleRef bundle);
  // The recorded bundle (not retained); null before InitBundle.
  static CFBundleRef GetBundle() { return mBundle; }
  // The localized string for key from the default strings table of bundle (the
  // recorded one when null); the key itself when the table lacks it; null when
  // there is no bundle at all. The caller releases the result.
  static CFStringRef GetLocalizedCFString(CFStringRef key, CFBundleRef bundle = nullptr);
  // The same from the named table.
  static CFStringRef GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table,
                                                  CFBundleRef bundle = nullptr);
  // The localized string (default table) in the application's encoding in
  // buffer; returns its length. No bundle at all: 0, buffer untouched. No
  // string for the key: empty buffer, 0. Text that does not fit: one beep,
  // empty buffer, 0.
  static UInt32 GetLocalizedString(CFStringRef key, char* buffer, UInt32 size,
                                   CFBundleRef bundle = nullptr);
  // Writes the text and a NUL when they fit in size bytes in the encoding;
  // otherwise beeps and returns false. Never writes more than size bytes.
  static bool ConvertCFString(CFStringRef text, char* buffer, UInt32 size, CFStringEncoding encoding);

 private:
  static bool mInit;
  static CFBundleRef mBundle;
};

// The cached plug-in bundle: looked up by identifier and retained on the first
// call (or the first after MyFreeBundle); later calls return it whatever
// identifier they pass. Null, caching nothing, when no bundle has the
// identifier. Not to be released by the caller.
CFBundleRef MyGetBundle(CFStringRef identifier);
// Releases and clears the cached bundle; returns null.
CFBundleRef MyFreeBundle(CFStringRef identifier);
// A new directory URL of the cached bundle's Contents folder; null without
// bundle. The caller releases it.
CFURLRef CreatePDEContentsURL(CFStringRef identifier);
