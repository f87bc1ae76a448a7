/*
 * Exposes the cf::Object model to C callers. CFRetain, CFRelease and the queries check for null
 * and then forward to the object's own methods; a null reference yields 0 or false. The container
 * callbacks route back through these same C entry points, so a container holding CF values follows
 * the same counting and equality rules as direct callers.
 */
#include "core/runtime.h"

namespace cf {

Object::~Object() = default;

const void* retainCallback(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseCallback(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean equalCallback(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode hashCallback(const void* value) { return CFHash(value); }

}  // namespace cf

extern "C" {

CFTypeRef CFRetain(CFTypeRef ref) {
  if (ref) static_cast<const cf::Object*>(ref)->retain();
  return ref;
}

void CFRelease(CFTypeRef ref) {
  if (ref) static_cast<const cf::Object*>(ref)->release();
}

CFIndex CFGetRetainCount(CFTypeRef ref) {
  return ref ? static_cast<const cf::Object*>(ref)->retainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef ref) {
  return ref ? static_cast<const cf::Object*>(ref)->typeID() : 0;
}

// Two nulls are not equal, because the null test comes before the identity test. Objects with
// different type ids are never equal, which is why an equals override may cast its argument to its
// own type without checking.
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (!a || !b) return false;
  if (a == b) return true;
  auto* x = static_cast<const cf::Object*>(a);
  auto* y = static_cast<const cf::Object*>(b);
  return x->typeID() == y->typeID() && x->equals(*y);
}

CFHashCode CFHash(CFTypeRef ref) {
  return ref ? static_cast<const cf::Object*>(ref)->hash() : 0;
}

}  // extern "C"
