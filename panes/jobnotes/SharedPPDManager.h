// The registry of parsed models that the job-notes panes of one process
// share, so that a second Print dialog reuses the model the first one
// built. It lives under the Gestalt selector "QWPd", whose value is the
// address of a list of the models (with the layout version that made it);
// the list exists only while a model is in it. Every pane that uses a listed
// model holds one reference to it (a new model starts at 0 and its last
// release deletes it); the registry itself holds none. Dialog thread only:
// every job-notes pane of a process runs there, so there is no lock.
#pragma once

#include "platform/corefoundation.h"
#include "platform/types.h"

class VEKPPD;

inline constexpr OSType kSharedPPDSelector = FOUR_CHAR_CODE("QWPd");

// The most recently listed model parsed from a PPD of the same *PCFileName
// as the PPD at ppdURL (any model when ppdURL is null), retained once for
// the caller; null when there is none, or the list was made by another
// layout version.
VEKPPD* GetSharedPPDManager(CFURLRef ppdURL);
// Lists the model, making and registering the list when there is none, and
// retains it once for the caller; false (nothing retained) when the Gestalt
// call or memory fails.
bool InstallSharedPPDManager(VEKPPD* model);
// Gives back the reference the caller holds on model; a model that this
// deletes leaves the list, and an empty list is unregistered and freed.
void ReleasePPDManager(VEKPPD* model);
