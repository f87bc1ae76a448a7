/*
 * Keeps a registry mapping each live printing object's handle to the object. The Object
 * constructor adds the entry and the destructor removes it, both under one mutex. Find checks a
 * handle without regard to kind, so PMRetain and PMRelease accept any registered object and answer
 * paramErr for handles never registered or already freed.
 */
#include "printing/pm_object.h"

#include <mutex>
#include <unordered_map>

namespace pm {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, Object*> live;  // guarded by mutex
};

// Never destroyed, so that objects released during process exit still find it.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

Object::Object(Kind kind, const void* handle) : kind_(kind), handle_(handle) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // A handle that is already present is overwritten by the newer object.
  registry.live[handle] = this;
}

Object::~Object() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.live.erase(handle_);
}

Object* Find(const void* handle) {
  if (!handle) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto found = registry.live.find(handle);
  return found == registry.live.end() ? nullptr : found->second;
}

}  // namespace pm

extern "C" {

OSStatus PMRetain(PMObject object) {
  pm::Object* found = pm::Find(object);
  if (!found) return paramErr;
  found->retain();
  return noErr;
}

OSStatus PMRelease(PMObject object) {
  pm::Object* found = pm::Find(object);
  if (!found) return paramErr;
  found->release();
  return noErr;
}

}  // extern "C"
