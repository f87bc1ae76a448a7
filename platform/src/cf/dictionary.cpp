// CFDictionary and CFMutableDictionary over a hash map that uses the
// dictionary's key callbacks for hashing and equality.
#include <unordered_map>
#include <vector>

#include "core/runtime.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/string.h"

namespace {

// Key retain callback for the copy-string table. String keys go through CFStringCreateCopy so that
// a later change to a mutable string key does not alter a stored key's hash; other objects are
// only retained. Either way the result is a reference that the paired release callback drops.
const void* copyString(CFAllocatorRef, const void* value) {
  return CFGetTypeID(value) == CFStringGetTypeID()
             ? CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value))
             : CFRetain(value);
}

struct KeyHash {
  const CFDictionaryKeyCallBacks* callbacks;
  // Reads the dictionary's own stored callbacks through the pointer; with no hash callback, keys
  // hash by address.
  size_t operator()(const void* key) const {
    return callbacks->hash ? callbacks->hash(key) : std::hash<const void*>()(key);
  }
};

struct KeyEqual {
  const CFDictionaryKeyCallBacks* callbacks;
  bool operator()(const void* a, const void* b) const {
    // Pointer identity matches before equal is called; with no equal callback, only identical
    // pointers match.
    return a == b || (callbacks->equal && callbacks->equal(a, b));
  }
};

}  // namespace

struct CFDictionaryObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kDictionary;
  // Null callback pointers become zeroed sets, meaning no retain, no release, and address-only
  // hashing and equality. KeyHash and KeyEqual point at this object's keyCallbacks, so
  // keyCallbacks must be declared before map, and the object must not be copied or moved.
  CFDictionaryObject(const CFDictionaryKeyCallBacks* k, const CFDictionaryValueCallBacks* v)
      : Object(kType),
        keyCallbacks(k ? *k : CFDictionaryKeyCallBacks{}),
        valueCallbacks(v ? *v : CFDictionaryValueCallBacks{}),
        map(0, KeyHash{&keyCallbacks}, KeyEqual{&keyCallbacks}) {}
  ~CFDictionaryObject() override { removeAll(); }

  bool sameValue(const void* a, const void* b) const {
    return a == b || (valueCallbacks.equal && valueCallbacks.equal(a, b));
  }
  // Looks up each key in the other map with that map's key hashing and equality, then compares the
  // values with this dictionary's value equality.
  bool equals(const Object& other) const override {
    auto& o = static_cast<const CFDictionaryObject&>(other);
    if (map.size() != o.map.size()) return false;
    for (auto& [key, value] : map) {
      auto found = o.map.find(key);
      if (found == o.map.end() || !sameValue(value, found->second)) return false;
    }
    return true;
  }
  // Hashes by size alone, which agrees with equals because equal dictionaries have equal counts;
  // e.g. any two 3-entry dictionaries collide.
  CFHashCode hash() const override { return map.size(); }

  const void* takeKey(const void* key) const {
    // Stores whatever the retain callback returns, which can be a different pointer from the one
    // passed in (copyString returns a copy).
    return keyCallbacks.retain ? keyCallbacks.retain(nullptr, key) : key;
  }
  const void* takeValue(const void* value) const {
    return valueCallbacks.retain ? valueCallbacks.retain(nullptr, value) : value;
  }
  void dropKey(const void* key) const {
    if (keyCallbacks.release) keyCallbacks.release(nullptr, key);
  }
  void dropValue(const void* value) const {
    if (valueCallbacks.release) valueCallbacks.release(nullptr, value);
  }

  // Add and/or replace, as the flags allow.
  void put(const void* key, const void* value, bool add, bool replace) {
    // Looks up by the caller's key. On a miss with add set, the retained key and value are stored;
    // on a hit with replace set, only the value changes and the originally stored key is kept.
    auto found = map.find(key);
    if (found == map.end()) {
      if (add) map.emplace(takeKey(key), takeValue(value));
    } else if (replace) {
      const void* old = found->second;
      // Retains the new value before releasing the old one, so setting the same object again never
      // drops its count to zero in between.
      found->second = takeValue(value);
      dropValue(old);
    }
  }
  void removeAll() {
    // Moves the entries out and clears the map before any release, so a release callback that
    // reaches back into this dictionary finds it empty, not mid-iteration.
    std::vector<std::pair<const void*, const void*>> old(map.begin(), map.end());
    map.clear();
    for (auto& [key, value] : old) {
      dropKey(key);
      dropValue(value);
    }
  }

  CFDictionaryKeyCallBacks keyCallbacks;
  CFDictionaryValueCallBacks valueCallbacks;
  std::unordered_map<const void*, const void*, KeyHash, KeyEqual> map;
};

namespace {

using cf::as;

CFDictionaryObject* create(const void** keys, const void** values, CFIndex count,
                           const CFDictionaryKeyCallBacks* keyCallBacks,
                           const CFDictionaryValueCallBacks* valueCallBacks) {
  // Null arrays are allowed only for a count of 0; for duplicate keys the last value wins, because
  // put replaces.
  if (count < 0 || (count > 0 && (!keys || !values))) return nullptr;
  auto* dict = cf::make<CFDictionaryObject>(keyCallBacks, valueCallBacks);
  if (!dict) return nullptr;
  for (CFIndex i = 0; i < count; ++i) dict->put(keys[i], values[i], true, true);
  return dict;
}

CFDictionaryObject* copy(CFDictionaryRef theDict) {
  auto* source = as<CFDictionaryObject>(theDict);
  if (!source) return nullptr;
  // The copy reuses the source's callbacks, so every entry goes through the retain callback again
  // and the copy owns its own references.
  auto* dict = create(nullptr, nullptr, 0, &source->keyCallbacks, &source->valueCallbacks);
  if (dict)
    for (auto& [key, value] : source->map) dict->put(key, value, true, true);
  return dict;
}

}  // namespace

extern "C" {

// Fields are positional: version 0, retain, release, no description callback, equal, and hash.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0, cf::retainCallback, cf::releaseCallback, nullptr, cf::equalCallback, cf::hashCallback};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, copyString, cf::releaseCallback, nullptr, cf::equalCallback, cf::hashCallback};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, cf::retainCallback, cf::releaseCallback, nullptr, cf::equalCallback};

CFTypeID CFDictionaryGetTypeID(void) { return cf::kDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  return create(keys, values, numValues, keyCallBacks, valueCallBacks);
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
  return copy(theDict);
}

// The capacity argument is ignored; the map grows as needed.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  return create(nullptr, nullptr, 0, keyCallBacks, valueCallBacks);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex,
                                                     CFDictionaryRef theDict) {
  // The capacity argument is ignored here as well; the copy takes the source's callbacks.
  return copy(theDict);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  auto* dict = as<CFDictionaryObject>(theDict);
  return dict ? CFIndex(dict->map.size()) : 0;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  auto* dict = as<CFDictionaryObject>(theDict);
  if (!dict) return false;
  auto found = dict->map.find(key);
  if (found == dict->map.end()) return false;
  // value may be null to test membership only; CFDictionaryGetValue cannot tell a missing key from
  // a stored null value.
  if (value) *value = found->second;
  return true;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  const void* value = nullptr;
  CFDictionaryGetValueIfPresent(theDict, key, &value);
  return value;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  return CFDictionaryGetValueIfPresent(theDict, key, nullptr);
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
  auto* dict = as<CFDictionaryObject>(theDict);
  if (!dict) return false;
  // Linear scan using the value equality callback.
  for (auto& entry : dict->map)
    if (dict->sameValue(entry.second, value)) return true;
  return false;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys,
                                  const void** values) {
  auto* dict = as<CFDictionaryObject>(theDict);
  if (!dict) return;
  size_t i = 0;
  // Writes in map order, which is unspecified; each non-null array must hold CFDictionaryGetCount
  // entries.
  for (auto& [key, value] : dict->map) {
    if (keys) keys[i] = key;
    if (values) values[i] = value;
    ++i;
  }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) {
  auto* dict = as<CFDictionaryObject>(theDict);
  if (!dict || !applier) return;
  // The applier must not change the dictionary, since an insert or erase can invalidate this
  // loop's iterator.
  for (auto& [key, value] : dict->map) applier(key, value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  // Add leaves an existing value alone, Replace does nothing for a missing key, and Set does both.
  if (auto* dict = as<CFDictionaryObject>(theDict)) dict->put(key, value, true, false);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  if (auto* dict = as<CFDictionaryObject>(theDict)) dict->put(key, value, false, true);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  if (auto* dict = as<CFDictionaryObject>(theDict)) dict->put(key, value, true, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  auto* dict = as<CFDictionaryObject>(theDict);
  if (!dict) return;
  auto found = dict->map.find(key);
  if (found == dict->map.end()) return;
  // Key and value are copied out before erase so they can still be released once the entry is
  // gone.
  auto [oldKey, oldValue] = *found;
  dict->map.erase(found);
  dict->dropKey(oldKey);
  dict->dropValue(oldValue);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  if (auto* dict = as<CFDictionaryObject>(theDict)) dict->removeAll();
}

}  // extern "C"

