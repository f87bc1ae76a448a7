// CFPlugIn over bundles: factories are found through the information property
// list ("CFPlugInTypes", "CFPlugInFactories") and called from the bundle's
// executable.
#include <map>
#include <mutex>

#include "cf/bundle_object.h"
#include "cf/string_object.h"
#include "platform/cf/bundle.h"
#include "platform/standin.h"

namespace {

using Key = std::u16string;  // the canonical string of a UUID

// Two UUIDs match when their strings from CFUUIDCreateString are equal; the characters are copied
// into the returned Key before the Holder releases the string.
Key keyOf(CFUUIDRef uuid) {
  cf::Holder<CFStringRef> text(CFUUIDCreateString(nullptr, uuid));
  return cf::str::chars(text.get());
}

// The canonical form of a UUID string from a property list ("" if bad).
Key keyOf(CFTypeRef text) {
  // The text is parsed and printed again, so every spelling that parses to the same UUID gives one
  // key; a non-string value or text that does not parse gives an empty Key.
  if (CFGetTypeID(text) != CFStringGetTypeID()) return Key();
  cf::Holder<CFUUIDRef> uuid(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(text)));
  return uuid ? keyOf(uuid.get()) : Key();
}

// The value is handed back only when it is a dictionary, and without a retain of its own; any
// other type gives null.
CFDictionaryRef infoDictionary(CFBundleRef bundle, const char* key) {
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFStringMakeConstantString(key));
  return CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value) : nullptr;
}

// Every key of CFPlugInTypes is normalized and compared, so several spellings of the type all
// contribute; non-array values and entries that are not parsable UUID strings are skipped, and
// duplicate factories are kept.
void appendFactories(CFMutableArrayRef result, CFBundleRef bundle, const Key& type) {
  CFDictionaryRef types = infoDictionary(bundle, "CFPlugInTypes");
  CFIndex count = CFDictionaryGetCount(types);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(types, keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keyOf(keys[i]) != type || CFGetTypeID(values[i]) != CFArrayGetTypeID()) continue;
    auto factories = static_cast<CFArrayRef>(values[i]);
    for (CFIndex j = 0; j < CFArrayGetCount(factories); ++j) {
      CFTypeRef text = CFArrayGetValueAtIndex(factories, j);
      if (CFGetTypeID(text) != CFStringGetTypeID()) continue;
      cf::Holder<CFUUIDRef> factory(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(text)));
      // The array's callbacks retain the UUID, so the Holder's release leaves the array's
      // reference.
      if (factory) CFArrayAppendValue(result, factory.get());
    }
  }
}

// The exported function name of a factory in a bundle, or null.
CFStringRef factoryFunction(CFBundleRef bundle, const Key& factory) {
  // The first key naming the factory with a string value wins; the name is borrowed from the info
  // dictionary, not retained.
  CFDictionaryRef factories = infoDictionary(bundle, "CFPlugInFactories");
  CFIndex count = CFDictionaryGetCount(factories);
  std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
  CFDictionaryGetKeysAndValues(factories, keys.data(), values.data());
  for (size_t i = 0; i < keys.size(); ++i)
    if (keyOf(keys[i]) == factory && CFGetTypeID(values[i]) == CFStringGetTypeID())
      return static_cast<CFStringRef>(values[i]);
  return nullptr;
}

std::mutex gInstancesMutex;
std::map<Key, CFIndex>& instances() {
  // Allocated and never freed, so no destructor runs at exit.
  static auto* counts = new std::map<Key, CFIndex>;  // reachable for life
  return *counts;
}

}  // namespace

extern "C" {

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) {
  return CFBundleCreate(allocator, plugInURL);
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) { return plugIn; }

// A null type gives null; a null plug-in gives an empty array.
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn) {
  if (!typeUUID) return nullptr;
  CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (result && plugIn) appendFactories(result, plugIn, keyOf(typeUUID));
  return result;
}

// Factories from every bundle in cf::bundle::all() are appended in that order.
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID) {
  if (!typeUUID) return nullptr;
  CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (result)
    for (CFBundleRef bundle : cf::bundle::all()) appendFactories(result, bundle, keyOf(typeUUID));
  return result;
}

// Only the first bundle that lists the factory is tried: when its function cannot be found the
// result is null, even if a later bundle lists the factory too.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (!factoryUUID) return nullptr;
  Key factory = keyOf(factoryUUID);
  for (CFBundleRef bundle : cf::bundle::all()) {
    CFStringRef name = factoryFunction(bundle, factory);
    if (!name) continue;
    auto function = reinterpret_cast<CFPlugInFactoryFunction>(CFBundleGetFunctionPointerForName(bundle, name));
    return function ? function(allocator, typeUUID) : nullptr;
  }
  return nullptr;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  std::lock_guard<std::mutex> lock(gInstancesMutex);
  // operator[] starts a new key at zero, so the first add leaves a count of 1.
  ++instances()[keyOf(factoryID)];
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  std::lock_guard<std::mutex> lock(gInstancesMutex);
  auto found = instances().find(keyOf(factoryID));
  // An entry is erased when it drops to zero, so the map holds only positive counts; removing an
  // unknown factory does nothing.
  if (found != instances().end() && --found->second == 0) instances().erase(found);
}

CFIndex StandInPlugInInstanceCount(CFUUIDRef factoryID) {
  if (!factoryID) return 0;
  std::lock_guard<std::mutex> lock(gInstancesMutex);
  auto found = instances().find(keyOf(factoryID));
  return found == instances().end() ? 0 : found->second;
}

}  // extern "C"
