// The object model behind every CFTypeRef: a reference-counted base class
// with value equality and hashing, and checked casts from CFTypeRef.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "platform/cf/base.h"

namespace cf {

// Type ids of the CF kinds; 0 is never a valid id.
enum Kind : CFTypeID {
  kString = 1,
  kNumber,
  kBoolean,
  kData,
  kArray,
  kDictionary,
  kRunLoop,
  kRunLoopSource,
  kUUID,
  kURL,
  kDate,
  kError,
  kBundle,
};

class Object {
 public:
  explicit constexpr Object(CFTypeID type, bool immortal = false)
      : type_(type), immortal_(immortal) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain() const {
    if (!immortal_) count_.fetch_add(1, std::memory_order_relaxed);
  }
  // Deletes the object when the last reference goes; safe from any thread.
  void release() const {
    if (!immortal_ && count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  CFIndex retainCount() const { return count_.load(std::memory_order_relaxed); }
  CFTypeID typeID() const { return type_; }
  // Constant objects live for the whole process; retain and release ignore them.
  void makeImmortal() { immortal_ = true; }
  bool immortal() const { return immortal_; }

  // Called only with an object of the same type id.
  virtual bool equals(const Object& other) const { return this == &other; }
  virtual CFHashCode hash() const { return CFHashCode(reinterpret_cast<uintptr_t>(this) >> 4); }

 protected:
  virtual ~Object();

 private:
  const CFTypeID type_;
  bool immortal_ = false;
  mutable std::atomic<CFIndex> count_{1};
};

// Callbacks that treat a container's values as CF objects.
const void* retainCallback(CFAllocatorRef, const void* value);
void releaseCallback(CFAllocatorRef, const void* value);
Boolean equalCallback(const void* a, const void* b);
CFHashCode hashCallback(const void* value);

// The object behind ref when it is of type T (T::kType), else null.
template <class T>
T* as(CFTypeRef ref) {
  auto* object = static_cast<const Object*>(ref);
  if (!object || object->typeID() != T::kType) return nullptr;
  return static_cast<T*>(const_cast<Object*>(object));
}

// Allocates a new object without throwing; null when memory runs out.
template <class T, class... Args>
T* make(Args&&... args) {
  return new (std::nothrow) T(static_cast<Args&&>(args)...);
}

// Owns one CF reference for the length of a scope.
template <class Ref>
class Holder {
 public:
  explicit Holder(Ref ref = nullptr) : ref_(ref) {}
  ~Holder() {
    if (ref_) CFRelease(ref_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  Ref get() const { return ref_; }
  Ref release() {
    Ref ref = ref_;
    ref_ = nullptr;
    return ref;
  }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  Ref ref_;
};

}  // namespace cf
