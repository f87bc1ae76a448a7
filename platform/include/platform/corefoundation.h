// Core Foundation subset of the platform stand-in: one header per area under
// platform/cf/, gathered here.
#pragma once

#include "platform/cf/base.h"
#include "platform/cf/string.h"
#include "platform/cf/number.h"
#include "platform/cf/data.h"
#include "platform/cf/array.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/runloop.h"
#include "platform/cf/uuid.h"
#include "platform/cf/url.h"
#include "platform/cf/date.h"
#include "platform/cf/propertylist.h"
#include "platform/cf/bundle.h"
#include "platform/cf/plugincom.h"
