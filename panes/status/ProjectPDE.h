// ProjectPDE: the printer-status pane object. The plug-in skeleton creates
// it in Prologue and forwards the dialog's operations to it: it decides
// whether the pane applies to the chosen printer, parses the printer's PPD
// into the option model, builds the pane data and the panel, shows and
// hides the panel, gives the dialog its summary and stores the option model
// in the print-settings ticket (the pane adds no PostScript and never reads
// the model back). Dialog thread only.
#pragma once

#include <memory>

#include "platform/hitoolbox.h"
#include "platform/printing.h"
#include "plugin/PDEPaneBase.h"

class VEKJobTicket;
class VEKPPD;

namespace statora {

class PDEData;
class UI_Panel;

class ProjectPDE : public PDEPaneBase {
 public:
  // The shared steps (PDEPaneBase), with the interface file "Statora" and
  // the title of the key "PDE Panel Title"; 525 x 260.
  ProjectPDE();
  // The model, the panel (which stops its query) and the data go.
  ~ProjectPDE() override;

  // 0 when the pane is ready; 1 when it does not apply to the printer or a
  // step fails (then it holds no model, data or panel).
  OSStatus Initialize(PMPDEFlags* flags, PMPDERef ref, ControlRef parentPane, PMPrintSession session);
  // With reinitialize: the model, the panel and the data are made again
  // (1 when the PPD cannot be parsed; -108 when the data or the panel
  // cannot be made). Without: the option model goes into the print-settings
  // ticket under the bundle identifier; when it cannot, the ticket's status
  // (never 0), told on standard error.
  OSStatus Sync(PMPrintSession session, Boolean reinitialize);
  // The summary lines: the toner line and one per tray, or "N/A". -9530
  // for null output pointers, -108 when the arrays cannot be made; 0 and no
  // lines without pane data.
  OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* values);

  // The model it holds (kept is true), or a new one parsed from the
  // printer's PPD (kept false). False without a model.
  bool SetupPPD(VEKJobTicket* jobTicket, bool& kept);

  bool IsInitialised() const { return mInitialised; }
  VEKPPD* Model() const { return mModel; }
  PDEData* Data() const { return mData.get(); }
  UI_Panel* Panel() const { return mPanel.get(); }
  OSStatus GetLastError() const { return mLastError; }

 private:
  void ShowPanel(bool shown) override;
  // The panel, then the data, then the model go.
  void TearDown();

  bool mInitialised = false;
  OSStatus mLastError = noErr;
  std::unique_ptr<UI_Panel> mPanel;
  std::unique_ptr<PDEData> mData;
  VEKPPD* mModel = nullptr;  // one reference
};

}  // namespace statora
