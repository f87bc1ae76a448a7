// The object model behind every CFTypeRef: a reference-counted base class.
#pragma once

#include <atomic>

#include "platform/corefoundation.h"

namespace cf {

class Object {
 public:
  explicit Object(CFTypeID type) : type_(type) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes; safe from any thread.
  void release() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  CFIndex retainCount() const { return count_.load(std::memory_order_relaxed); }
  CFTypeID typeID() const { return type_; }

 protected:
  virtual ~Object();

 private:
  const CFTypeID type_;
  mutable std::atomic<CFIndex> count_{1};
};

}  // namespace cf
