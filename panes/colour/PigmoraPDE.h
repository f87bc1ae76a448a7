// PigmoraPDE: the colour pane object. The plug-in skeleton creates it in
// Prologue and forwards the dialog's operations to it: it decides whether
// the colour pane applies to the chosen printer, obtains the option model
// (the one saved in the print-settings ticket, else the printer's PPD
// parsed), builds the colour data and the panel, shows and hides the panel,
// gives the dialog the summary and writes the colour mode, the colour
// PostScript and the option model into the print-settings ticket.
//
// Order of teardown: the colour data goes first (it stops the fetch, whose
// worker reports to the panel's progress handler and reads the model), then
// the panel, then the model. Dialog thread only.
#pragma once

#include "platform/hitoolbox.h"
#include "platform/printing.h"
#include "plugin/PDEPaneBase.h"

class PigmoraData;
class VEKJobTicket;
class VEKPPD;

namespace pigmora {

class UI_Panel;

class PigmoraPDE : public PDEPaneBase {
 public:
  // The shared steps (PDEPaneBase), with the interface file "Pigmora" and
  // the title of the key "PDE Panel Title"; 525 x 284.
  PigmoraPDE();
  // The data, the panel and the model go, in that order.
  ~PigmoraPDE() override;

  // 0 when the pane is ready; 1 when it does not apply to the printer or a
  // step fails (then it holds no model, data or panel). A PPD the bundle
  // does not list also loses the pane's injection item in the ticket.
  OSStatus Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane, PMPrintSession session);
  // Without reinitialize: the colour mode, the PostScript entries and the
  // option model go into the print-settings ticket (the PostScript's status
  // when an entry could not be added; the ticket's, never 0, when the model
  // could not be kept, though the job still gets its PostScript). With it:
  // model, data and panel are made anew from the ticket (-108 when the data
  // or the panel cannot be made). 1 without a session or with an unusable
  // ticket; the ticket's status when the injection file cannot be written.
  // A Sync that fails before that leaves the pane without model, data and
  // panel. Each failure of the ticket is also told on standard error.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  // The colour mode's line, one per pane item, one per expert item. -9530
  // for a missing output pointer, -108 when the arrays cannot be made; 0
  // and no arrays without colour data or lines.
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);

  // The model saved in the ticket under the bundle identifier (with the
  // special options of the printer's PPD, which the saved model lacks),
  // else the printer's PPD parsed; the model may still be missing. False,
  // with the last error -108, when the identifier cannot be copied.
  bool SetupPPD(VEKJobTicket& jobTicket);

  VEKPPD* Model() const { return mModel; }
  PigmoraData* Data() const { return mData; }
  UI_Panel* Panel() const { return mPanel; }
  OSStatus GetLastError() const { return mLastError; }

 private:
  void ShowPanel(bool shown) override;
  // Colour data, panel and model, in that order.
  void TearDown();
  // The colour data and the panel for the model; false when either cannot
  // be made or is not valid (what was made stays for TearDown).
  bool BuildDataAndPanel(VEKJobTicket& jobTicket);

  UI_Panel* mPanel = nullptr;
  PigmoraData* mData = nullptr;
  VEKPPD* mModel = nullptr;  // one reference
  OSStatus mLastError = noErr;
};

}  // namespace pigmora
