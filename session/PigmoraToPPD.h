// The transfer of the server's colour settings, as a PigmoraSession walked
// them, into an option model: one pop-up per server key, whose keyword is
// the key followed by "Bidi", in the group "TVPigmora" (its roll-down when
// the PPD declares one), titled with the key's localized name, its items the
// key's values in the server's order (keyword the value, display name its
// localized name), its default the server's default. A pop-up always has a
// choice: a server default that is not among the values gives way to the
// value the PPD's own pop-up of the key (the key without "Bidi") has chosen,
// else to the first value; that value is then the pop-up's default too.
//
// Key by key, a pop-up of that keyword that already exists is reconciled
// (new items; the user's choice stays chosen when the new values still hold
// it) and one that does not is created, so a key the server adds later
// appears. The two managers therefore do the same; the colour pane uses the
// first for a model without server pop-ups and the second to resynchronise
// one that has them. Items and defaults the model does not take are
// deleted; the controls own their copies, so the session may go first.
//
// All the work happens in the constructor. Threads: the colour pane's fetch
// worker, while the dialog's thread leaves the model alone; the display
// filter is not touched.
#pragma once

class PigmoraSession;
class VEKPPD;

class StPigmoraToPPDManager {
 public:
  StPigmoraToPPDManager(PigmoraSession* session, VEKPPD* model);
};

class StResyncPigmoraToPPDManager {
 public:
  StResyncPigmoraToPPDManager(PigmoraSession* session, VEKPPD* model);
};
