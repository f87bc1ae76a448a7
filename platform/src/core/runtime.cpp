#include "core/runtime.h"

namespace cf {

Object::~Object() = default;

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

}  // extern "C"
