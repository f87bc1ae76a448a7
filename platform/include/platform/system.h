// System services of the platform stand-in: one header per area under
// platform/system/, gathered here (memory, files, resources, collections,
// text encodings, gestalt, semaphores).
#pragma once

#include "platform/types.h"

#include "platform/system/collections.h"
#include "platform/system/files.h"
#include "platform/system/gestalt.h"
#include "platform/system/memory.h"
#include "platform/system/multiprocessing.h"
#include "platform/system/textencoding.h"
#include "platform/resources.h"
