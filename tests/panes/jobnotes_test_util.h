// Helpers of the job-notes tests: the bundle (its strings, printer list and
// key), models parsed from PPD texts, and the headless window the pane's
// controls live in.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/ppd_parser_util.h"
#include "../platform/ui_test_util.h"
#include "NoteEncryption.h"
#include "UI_EditControl.h"
#include "UI_JobNotesBrowser.h"
#include "VEKJobNoteList.h"
#include "injected_entries.h"
#include "plugin/PDEBundle.h"
#include "ppd/PPDXJobNote.h"
#include "ticket/InjectionFile.h"

namespace jobnotes_test {

// Standard error caught in a pipe for a while: a pipe, unlike a file, is
// not bounded by the process's file-size limit.
class CaughtStderr {
 public:
  CaughtStderr() {
    std::fflush(stderr);
    if (pipe(mPipe) != 0) return;
    mSaved = dup(2);
    dup2(mPipe[1], 2);
    close(mPipe[1]);
  }
  ~CaughtStderr() { Text(); }
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;
  // What was written since, once: standard error is given back.
  std::string Text() {
    if (mSaved < 0) return mText;
    std::fflush(stderr);
    dup2(mSaved, 2);
    close(mSaved);
    mSaved = -1;
    char buffer[4096];
    for (ssize_t n; (n = read(mPipe[0], buffer, sizeof buffer)) > 0;) mText.append(buffer, size_t(n));
    close(mPipe[0]);
    return mText;
  }

 private:
  int mPipe[2] = {-1, -1};
  int mSaved = -1;
  std::string mText;
};

using ppdparse::Document;

inline const std::string kBundlePath = std::string(VEK_BINARY_DIR) + "/bundles/TorvoJobNotes.plugin";
inline const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";

// The job-notes bundle, made once so that lookups by identifier find it,
// recorded for the localized strings, with its note encryption key read.
inline CFBundleRef JobNotesBundle() {
  static CFBundleRef bundle = [] {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(kBundlePath.c_str()), CFIndex(kBundlePath.size()), true));
    return CFBundleCreate(nullptr, url);
  }();
  PDEBundle::InitBundle(bundle);
  LoadNoteEncryptionKey(bundle);
  return bundle;
}

// A PPD served by the job-notes bundle (its *PCFileName is in the bundle's
// printer list) holding the given lines.
inline std::string ServedPPD(const std::string& lines) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TRV9000.PPD\"\n*ModelName: \"Torvo Test\"\n"
         "*NickName: \"Torvo Test\"\n*PSVersion: \"(3010.000) 0\"\n"
         "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n" +
         lines;
}

inline bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The note whose title is `title`.
inline VEKJobNote* NoteTitled(VEKJobNoteList& list, const std::string& title) {
  for (VEKJobNote* note = list.FirstNote(); note; note = VEKJobNoteList::NextNote(note))
    if (note->Control()->UserName() && title == note->Control()->UserName()) return note;
  return nullptr;
}

// The browser's field for the note titled `title`.
inline UI_EditControl* FieldTitled(UI_JobNotesBrowser& browser, const std::string& title) {
  for (UI_EditControl* f = browser.EditControls() ? browser.EditControls()->FirstField() : nullptr; f;
       f = UI_EditControlList::NextField(f))
    if (f->Note() && f->Note()->Control()->UserName() && title == f->Note()->Control()->UserName()) return f;
  return nullptr;
}

// A field's text as the pane reads it.
inline std::string TextOf(UI_EditControl& field) {
  char buffer[1024];
  field.getText(buffer, sizeof buffer);
  return buffer;
}

inline const CFStringRef kDataKey = CFSTR("VEK.PSData.com.vek.print.pde.TorvoJobNotes");
inline const CFStringRef kBundleID = CFSTR("com.vek.print.pde.TorvoJobNotes");

// The fragments of the injection file the print-settings ticket names under
// the data key, as "site: bytes"; empty when there is no such item.
inline std::vector<std::string> Injected(PMTicketRef settings) { return InjectedEntries(settings, kDataKey); }

}  // namespace jobnotes_test
