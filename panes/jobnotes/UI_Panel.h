// UI_Panel: the job-notes pane's controls inside the dialog's pane: the
// browser of notes and, under it, the message box for warnings. Dialog
// thread only.
#pragma once

#include "platform/hitoolbox.h"

class UI_JobNotesBrowser;
class UI_MessageBox;
class VEKJobNoteList;

class UI_Panel {
 public:
  // Builds the browser and the box in the parent (the pane's embedding
  // control, not owned) for the notes (not owned; they must outlive the
  // panel's rows).
  UI_Panel(ControlRef parent, VEKJobNoteList* notes);
  // Deletes the browser, then the message box.
  virtual ~UI_Panel();
  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  // The browser 20 pixels below the parent's top, 200 high at most, the box
  // 20 below it, 60 high; the parent grows to 20 below the box.
  void BuildUI(VEKJobNoteList* notes);
  // The edits go into the notes.
  void CommitUserChanges();
  // Refills the emptied browser for a new list; 0 without a browser.
  OSStatus SyncUI(VEKJobNoteList* notes);
  // Empties the browser; 0 without a browser.
  OSStatus ResetUI();

  bool IsValid() const { return mValid; }
  bool IsBuilt() const { return mBuilt; }
  OSStatus GetStatus() const { return mStatus; }
  UI_JobNotesBrowser* Browser() const { return mBrowser; }
  UI_MessageBox* MessageBox() const { return mMessage; }

 private:
  ControlRef mParent;
  UI_JobNotesBrowser* mBrowser = nullptr;
  UI_MessageBox* mMessage = nullptr;
  bool mValid = false;
  bool mBuilt = false;
  OSStatus mStatus = noErr;
};
