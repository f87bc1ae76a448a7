// The colour bundle's identity and its exported factory.
#include "PigmoraPDE.h"
#include "plugin/PDESkeleton.h"

VEK_DEFINE_PDE_PLUGIN(PigmoraPluginFactory, pigmora::PigmoraPDE, kPigmoraIdentity)
