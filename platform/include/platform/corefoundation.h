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
