// The printer-status bundle's identity and its exported factory.
#include "ProjectPDE.h"
#include "plugin/PDESkeleton.h"

VEK_DEFINE_PDE_PLUGIN(StatoraPluginFactory, statora::ProjectPDE, kStatoraIdentity)
