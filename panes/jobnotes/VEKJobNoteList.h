// VEKJobNoteList: the job notes of a printer's option model, in PPD order,
// as the job-notes pane shows, summarises and sends them. Dialog thread only.
#pragma once

#include "VEKJobNote.h"
#include "base/PtrLinkList.h"
#include "platform/printing.h"

class VEKJobTicket;
class VEKPPD;

class VEKJobNoteList : public PtrLinkList {
 public:
  // One note for every job note of the model (hidden ones too). fresh: the
  // model was parsed from the PPD just now. The model must outlive the list.
  VEKJobNoteList(VEKPPD* model, bool fresh);
  // Deletes the notes, never their controls.
  ~VEKJobNoteList() override;

  // 0, or the memory error that stopped the building.
  OSStatus GetStatus() const { return mStatus; }
  // At least one note, built without error.
  bool IsValid() const { return mValid; }
  VEKPPD* Model() const { return mModel; }

  VEKJobNote* FirstNote() const { return static_cast<VEKJobNote*>(First()); }
  static VEKJobNote* NextNote(const VEKJobNote* note) {
    return note ? static_cast<VEKJobNote*>(note->Next()) : nullptr;
  }

  // Adds every switched-on note with text to the job: a special note as its
  // comment line at kInjectSiteJobComment (its text encrypted when the
  // control is marked Encrypt), any other note as its control's PostScript
  // at kInjectSiteJobNote. 0; paramErr for a missing or invalid ticket;
  // memFullErr when a buffer cannot be had (the walk stops there, and when
  // the ticket refuses a fragment). A special note marked Encrypt that
  // cannot be encrypted (no valid key, or the cipher refuses it) is never
  // sent in the clear: it is left out, the other notes still go, and the
  // result is paramErr with Unencrypted() naming the first one left out.
  // The session is not used.
  OSStatus outInjectionData(VEKJobTicket* ticket, PMPrintSession session);
  // The first note the last outInjectionData left out because it could not
  // be encrypted; null when none.
  VEKJobNote* Unencrypted() const { return mUnencrypted; }

 private:
  OSStatus addCommentLine(VEKJobTicket& ticket, const VEKJobNote& note, short index, bool& added);
  OSStatus addPostScript(VEKJobTicket& ticket, const VEKJobNote& note, bool& added);

  OSStatus mStatus = 0;
  VEKPPD* mModel;  // not owned
  VEKJobNote* mUnencrypted = nullptr;
  bool mValid = false;
};
