/*
 * Keeps a process-wide table from Gestalt selectors to long values, seeded with the system
 * version, and lets callers read, add, replace, set or delete entries under one mutex.
 */
#include "platform/system/gestalt.h"

#include <map>
#include <mutex>
#include <new>

namespace {

struct Registry {
  std::mutex lock;
  std::map<OSType, long> values;  // guarded by lock
};

// Never destroyed: bundles may ask after static destruction began.
Registry& registry() {
  // The lambda runs once, on first use, seeding the system version before any caller sees the
  // table.
  static Registry* r = [] {
    auto* made = new Registry;
    made->values[gestaltSystemVersion] = kStandInSystemVersion;
    return made;
  }();
  return *r;
}

}  // namespace

extern "C" {

OSErr Gestalt(OSType selector, long* response) {
  if (!response) return paramErr;
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto found = r.values.find(selector);
  if (found == r.values.end()) return gestaltUndefSelectorErr;
  *response = found->second;
  return noErr;
}

OSErr NewGestaltValue(OSType selector, long newValue) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Adding fails on an existing selector; SetGestaltValue is the call that overwrites.
  if (r.values.count(selector)) return gestaltDupSelectorErr;
  try {
    r.values.emplace(selector, newValue);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr ReplaceGestaltValue(OSType selector, long replacementValue) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto found = r.values.find(selector);
  if (found == r.values.end()) return gestaltUndefSelectorErr;
  // Replacing needs an existing entry and never adds one.
  found->second = replacementValue;
  return noErr;
}

OSErr SetGestaltValue(OSType selector, long newValue) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  try {
    // operator[] inserts or overwrites, so this fails only when memory runs out.
    r.values[selector] = newValue;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr DeleteGestaltValue(OSType selector) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.lock);
  // erase returns how many entries went, 0 or 1.
  return r.values.erase(selector) ? OSErr(noErr) : OSErr(gestaltUndefSelectorErr);
}

}  // extern "C"
