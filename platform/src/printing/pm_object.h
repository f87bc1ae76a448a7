// The object model behind the Printing Manager references: reference-counted
// objects that are registered while they live, so that a reference handed
// back by a caller (often read from a number) is checked before it is used.
#pragma once

#include <atomic>
#include <memory>
#include <new>

#include "platform/printing.h"

namespace pm {

enum class Kind { kSession = 1, kPrinter, kTicket, kCompiledPPD };

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Kind kind() const { return kind_; }
  void retain() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes.
  void release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 protected:
  // handle is the reference the object is known by (the derived object's
  // own address); it is registered until the destructor runs.
  Object(Kind kind, const void* handle);
  virtual ~Object();

 private:
  const Kind kind_;
  const void* const handle_;
  std::atomic<long> count_{1};
};

// The live object known by handle, or null.
Object* Find(const void* handle);

// The live object of T's kind known by handle, or null.
template <class T>
T* Lookup(const void* handle) {
  Object* object = Find(handle);
  return object && object->kind() == T::kKind ? static_cast<T*>(object) : nullptr;
}

// Owns one reference to a Printing Manager object.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Adopts the reference the caller holds.
  explicit Ref(T* object) : object_(object) {}
  Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }
  ~Ref() { reset(); }

  // Takes a new reference to object.
  static Ref Retained(T* object) {
    if (object) object->retain();
    return Ref(object);
  }
  T* get() const { return object_; }
  // Hands the reference to the caller.
  T* detach() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  void reset() {
    if (object_) object_->release();
    object_ = nullptr;
  }

 private:
  T* object_ = nullptr;
};

// Owns one CF reference; movable, unlike cf::Holder.
struct CFReleaser {
  void operator()(const void* ref) const {
    if (ref) CFRelease(ref);
  }
};
using CFOwned = std::unique_ptr<const void, CFReleaser>;

}  // namespace pm

namespace pm {

// A new object, or null when memory runs out.
template <class T, class... Args>
T* Make(Args&&... args) {
  try {
    return new T(static_cast<Args&&>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace pm
