// TorvoJobNotesPDE: the job-notes pane object. The plug-in skeleton creates
// it in Prologue and forwards the dialog's operations to it: it decides
// whether the pane applies to the chosen printer, obtains the printer's
// option model (shared with the other job-notes panes of the process),
// builds the note list and the pane's controls, moves the notes between the
// pane and the print session's tickets, and gives the dialog its summary.
// Dialog thread only.
#pragma once

#include "platform/hitoolbox.h"
#include "platform/printing.h"
#include "plugin/PDEPaneBase.h"

class UI_Panel;
class VEKJobNoteList;
class VEKJobTicket;
class VEKPPD;

class TorvoJobNotesPDE : public PDEPaneBase {
 public:
  // The shared steps (PDEPaneBase), without an interface file, with the
  // title of the key "Torvo Job Notes"; then reads the note encryption key.
  TorvoJobNotesPDE();
  ~TorvoJobNotesPDE() override;

  // 0 when the pane is ready; 1 when it does not apply to the printer or
  // cannot be built (then it holds no model, list or controls).
  OSStatus Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parent, PMPrintSession session);
  // With reinitialize, rebuilds the pane from the tickets; without it,
  // commits the edits and writes the notes and the model into the tickets.
  // A failure is never reported as success: a note that could not be
  // encrypted (left out; the rest is kept and sent), a model or an
  // injection file that could not be written each give a non-zero status
  // and a line on standard error saying what failed (never a note's text).
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  // The titles and values of the switched-on notes; secret notes show ten
  // bullets, long texts their first 31 characters and an
  // ellipsis. kPMInvalidPDEContext without a note list.
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);

  bool IsInitialised() const { return mInitialised; }
  VEKPPD* Model() const { return mModel; }
  VEKJobNoteList* Notes() const { return mNotes; }
  UI_Panel* Panel() const { return mPanel; }

 private:
  // The model for the PPD at url: the shared one, else the one saved in the
  // ticket, else a fresh parse (fresh is then set); a model restored or
  // parsed here is listed in the registry. Null when none can be had.
  VEKPPD* ObtainModel(PMPrintSession session, CFURLRef url, VEKJobTicket& job, bool useShared, bool& fresh);
  // Gives back the model and deletes the note list, emptying the browser
  // first so that no field refers to a note.
  void TearDown();
  // TearDown, and the panel goes too.
  void Undo();

  bool mInitialised = false;
  UI_Panel* mPanel = nullptr;
  VEKPPD* mModel = nullptr;  // one reference, given back through the registry
  VEKJobNoteList* mNotes = nullptr;
};
