// The job-notes bundle's identity and its exported factory.
#include "TorvoJobNotesPDE.h"
#include "plugin/PDESkeleton.h"

VEK_DEFINE_PDE_PLUGIN(TorvoJobNotesPluginFactory, TorvoJobNotesPDE, kTorvoJobNotesIdentity)
