/*
 * Keeps a process-wide list of shared VEKPPD models, reached through a Gestalt value that holds
 * the list's address. Install lists a model, making and registering the list on first use. Get
 * searches the list for a model matching a PPD file and retains it. Release gives back the
 * caller's reference, unlists the model when Release returns true, and frees the list once it is
 * empty and unregistered. Each list records the layout version that built it, and a list of
 * another version is never read or added to.
 */
#include "SharedPPDManager.h"

#include <new>

#include "base/PointerList.h"
#include "platform/system/gestalt.h"
#include "ppd/VEKPPD.h"

namespace {

struct SharedModels {
  // The version is stamped at creation; readers compare it with their own before touching the
  // models.
  int32_t version = PPDX::PPDXManagerVersion();
  PointerList models;  // VEKPPD*
};

SharedModels* registeredList() {
  long value = 0;
  if (Gestalt(kSharedPPDSelector, &value) != noErr) return nullptr;
  return reinterpret_cast<SharedModels*>(value);
}

// Whether the PPD at url carries the *PCFileName the model was parsed from.
bool sameFileName(VEKPPD* model, CFURLRef url) {
  if (!url) return true;
  if (!model->PCFileName()) return false;
  CFStringRef name = CFStringCreateWithCString(nullptr, model->PCFileName(), kCFStringEncodingUTF8);
  if (!name) return false;
  const void* values[] = {name};
  CFArrayRef names = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
  CFRelease(name);
  if (!names) return false;
  const bool same = PPDX::ValidateFileName(url, names, nullptr);
  CFRelease(names);
  return same;
}

}  // namespace

VEKPPD* GetSharedPPDManager(CFURLRef ppdURL) {
  SharedModels* list = registeredList();
  if (!list || list->version != PPDX::PPDXManagerVersion()) return nullptr;
  // The walk runs backwards, so the most recently listed match wins.
  for (PointerListItr at = list->models.End(); at != list->models.Begin();) {
    --at;
    auto* model = static_cast<VEKPPD*>(*at);
    if (sameFileName(model, ppdURL)) {
      model->Retain();
      return model;
    }
  }
  return nullptr;
}

bool InstallSharedPPDManager(VEKPPD* model) {
  if (!model) return false;
  long value = 0;
  const OSErr lookup = Gestalt(kSharedPPDSelector, &value);
  auto* list = reinterpret_cast<SharedModels*>(value);
  if (lookup == noErr && list) {
    if (list->version != PPDX::PPDXManagerVersion()) return false;
    if (!list->models.PushBack(model).Node()) return false;
    model->Retain();
    return true;
  }
  list = new (std::nothrow) SharedModels;
  if (!list || !list->models.PushBack(model).Node()) {
    delete list;
    return false;
  }
  const long address = reinterpret_cast<long>(list);
  // A selector that exists but held no list is replaced, not created anew. The model is retained
  // only after every step succeeds, so a failed install leaves its count unchanged.
  const OSErr made = lookup == noErr ? ReplaceGestaltValue(kSharedPPDSelector, address)
                                     : NewGestaltValue(kSharedPPDSelector, address);
  if (made != noErr) {
    delete list;
    return false;
  }
  model->Retain();
  return true;
}

void ReleasePPDManager(VEKPPD* model) {
  if (!model) return;
  SharedModels* list = registeredList();
  PointerListItr listed;
  if (list && list->version == PPDX::PPDXManagerVersion()) {
    // The entry is found before Release, which may delete the model. When a model is listed twice,
    // the last entry is the one taken.
    for (PointerListItr at = list->models.Begin(); at != list->models.End(); ++at)
      if (*at == model) listed = at;
  }
  if (!model->Release() || !listed.Node()) return;
  list->models.Erase(listed);
  // If the Gestalt value cannot be deleted, the empty list stays registered and the next Install
  // reuses it.
  if (list->models.Empty() && DeleteGestaltValue(kSharedPPDSelector) == noErr) delete list;
}
