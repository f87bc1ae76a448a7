/*
 * Builds the job-notes browser and its message box inside a parent control, and forwards commit,
 * refill and reset to the browser. BuildUI lays out the box under the browser, embeds it, hands it
 * to the browser and grows the parent; on an allocation or embedding failure both are deleted.
 */
#include "UI_Panel.h"

#include <new>

#include "UI_JobNotesBrowser.h"
#include "UI_MessageBox.h"

UI_Panel::UI_Panel(ControlRef parent, VEKJobNoteList* notes) : mParent(parent) {
  BuildUI(notes);
  mValid = mBrowser && mMessage;
}

// The browser goes first, while the box it was handed is still alive.
UI_Panel::~UI_Panel() {
  delete mBrowser;
  delete mMessage;
}

void UI_Panel::BuildUI(VEKJobNoteList* notes) {
  WindowRef window = GetControlOwner(mParent);
  Rect parent = {0, 0, 0, 0};
  GetControlBounds(mParent, &parent);

  Rect list = {SInt16(parent.top + 20), parent.left, SInt16(parent.top + 220), parent.right};
  mBrowser = new (std::nothrow) UI_JobNotesBrowser(window, mParent, list, notes, true, false, false);
  if (!mBrowser) mStatus = memFullErr;

  if (mStatus == noErr) {
    // With the parent's top at 0, the browser spans 20 to 220, the box 240 to 300, and the parent
    // grows to end at 320.
    Rect box = {SInt16(list.bottom + 20), list.left, SInt16(list.bottom + 80), list.right};
    mMessage = new (std::nothrow) UI_MessageBox(window, kMessageBoxPlain, box, 512, systemFont, 12);
    if (!mMessage) mStatus = memFullErr;
  }
  if (mStatus == noErr && !mMessage->IsValid()) {
    // The browser works without the box: refused keys then only beep.
    mStatus = mMessage->GetStatus();
    return;
  }
  if (mStatus == noErr) mStatus = EmbedControl(mMessage->Control(), mParent);
  if (mStatus == noErr) {
    mBrowser->AttachMessage_UI(mMessage);
    Rect grown = parent;
    grown.bottom = SInt16(mMessage->GetBounds().bottom + 20);
    SetControlBounds(mParent, &grown);
    mBuilt = true;
    return;
  }
  delete mBrowser;
  delete mMessage;
  mBrowser = nullptr;
  mMessage = nullptr;
  mBuilt = false;
}

void UI_Panel::CommitUserChanges() {
  if (mBrowser) mBrowser->SaveSettings();
}

OSStatus UI_Panel::SyncUI(VEKJobNoteList* notes) { return mBrowser ? mBrowser->UpdateDataBrowserItems(notes) : noErr; }

OSStatus UI_Panel::ResetUI() { return mBrowser ? mBrowser->ResetDataBrowser() : noErr; }
