// CFArray and CFMutableArray over a vector, with the array's callbacks.
#include <vector>

#include "core/runtime.h"
#include "platform/cf/array.h"

struct CFArrayObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kArray;
  // Constructing with null callbacks zero-fills them: values are then stored without retain or
  // release and compared by pointer identity alone. The capacity is cast to size_t here; create
  // has already rejected a negative one.
  CFArrayObject(const CFArrayCallBacks* cb, CFIndex cap)
      : Object(kType), callbacks(cb ? *cb : CFArrayCallBacks{}), capacity(size_t(cap)) {}
  ~CFArrayObject() override { removeAll(); }

  // Two values match when they are the same pointer, or when the equal callback exists and reports
  // them equal.
  bool same(const void* a, const void* b) const {
    return a == b || (callbacks.equal && callbacks.equal(a, b));
  }
  // Arrays are equal when they have the same count and each pair at the same index matches under
  // this array's equal callback. The other array's callbacks are not consulted.
  bool equals(const Object& other) const override {
    auto& o = static_cast<const CFArrayObject&>(other);
    if (values.size() != o.values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
      if (!same(values[i], o.values[i])) return false;
    return true;
  }
  // The hash is the count alone, so any two arrays that equals accepts hash alike, whatever their
  // elements.
  CFHashCode hash() const override { return values.size(); }

  // The stored value is whatever the retain callback returns, called with a null allocator.
  // Without that callback the value is stored as given.
  const void* take(const void* value) const {
    return callbacks.retain ? callbacks.retain(nullptr, value) : value;
  }
  void drop(const void* value) const {
    if (callbacks.release) callbacks.release(nullptr, value);
  }
  // Capacity 0 means unbounded. Otherwise an insert into a full array does nothing: with capacity
  // 2 and two values stored, a third append is dropped silently.
  bool canGrow() const { return capacity == 0 || values.size() < capacity; }
  // The values are swapped out before any is released, so a release callback that reaches back
  // into this array finds it already empty rather than half-emptied.
  void removeAll() {
    std::vector<const void*> old;
    old.swap(values);
    for (const void* value : old) drop(value);
  }

  CFArrayCallBacks callbacks;
  size_t capacity;  // 0: unbounded
  std::vector<const void*> values;
};

namespace {

using cf::as;

// A range is valid only when both fields are non-negative and it ends within the array. With 3
// values, {1, 2} passes and {2, 2} fails. A null array always fails.
bool inside(const CFArrayObject* array, CFRange range) {
  return array && range.location >= 0 && range.length >= 0 &&
         size_t(range.location) + size_t(range.length) <= array->values.size();
}

CFArrayObject* create(const void** values, CFIndex count, CFIndex capacity,
                      const CFArrayCallBacks* callbacks) {
  // A negative count or capacity, or null values with a positive count, gives null. The capacity
  // is not checked against count here; CFArrayCreateMutableCopy does that check.
  if (count < 0 || capacity < 0 || (!values && count > 0)) return nullptr;
  auto* array = cf::make<CFArrayObject>(callbacks, capacity);
  if (!array) return nullptr;
  array->values.reserve(size_t(count));
  // Each initial value goes through the retain callback, just as an inserted one does.
  for (CFIndex i = 0; i < count; ++i) array->values.push_back(array->take(values[i]));
  return array;
}

}  // namespace

extern "C" {

// These callbacks retain and release with CF reference counts and compare with CFEqual. They have
// no copy-description callback.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, cf::retainCallback, cf::releaseCallback,
                                                  nullptr, cf::equalCallback};

CFTypeID CFArrayGetTypeID(void) { return cf::kArray; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  return create(values, numValues, 0, callBacks);
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
  // The copy has unbounded capacity. It keeps the source's callbacks and takes its own retain on
  // each value.
  return CFArrayCreateMutableCopy(nullptr, 0, theArray);
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
  return create(nullptr, 0, capacity, callBacks);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFArrayRef theArray) {
  auto* source = as<CFArrayObject>(theArray);
  // A nonzero capacity below the source's count gives null. A capacity of 0 means unbounded.
  if (!source || (capacity > 0 && size_t(capacity) < source->values.size())) return nullptr;
  return create(const_cast<const void**>(source->values.data()), CFIndex(source->values.size()),
                capacity, &source->callbacks);
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  auto* array = as<CFArrayObject>(theArray);
  return array ? CFIndex(array->values.size()) : 0;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  auto* array = as<CFArrayObject>(theArray);
  // An index out of range gives null, which cannot be told apart from a stored null value.
  if (!array || idx < 0 || size_t(idx) >= array->values.size()) return nullptr;
  return array->values[size_t(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) {
  auto* array = as<CFArrayObject>(theArray);
  // Nothing is written unless the whole range lies within the array.
  if (!values || !inside(array, range)) return;
  for (CFIndex i = 0; i < range.length; ++i) values[i] = array->values[size_t(range.location + i)];
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
  auto* array = as<CFArrayObject>(theArray);
  if (!inside(array, range)) return kCFNotFound;
  // The search starts at range.location, and the index returned counts from the start of the
  // array, not from the range.
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    if (array->same(array->values[size_t(i)], value)) return i;
  return kCFNotFound;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
  return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
  auto* array = as<CFArrayObject>(theArray);
  if (!applier || !inside(array, range)) return;
  for (CFIndex i = range.location; i < range.location + range.length; ++i)
    applier(array->values[size_t(i)], context);
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  auto* array = as<CFArrayObject>(theArray);
  // The index may equal the count, which appends. An index outside that span, or a full array,
  // leaves the array unchanged.
  if (!array || idx < 0 || size_t(idx) > array->values.size() || !array->canGrow()) return;
  array->values.insert(array->values.begin() + idx, array->take(value));
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  // For a null array the count is 0 and the insert returns early, so nothing happens.
  CFArrayInsertValueAtIndex(theArray, CFArrayGetCount(theArray), value);
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
  auto* other = as<CFArrayObject>(otherArray);
  if (!as<CFArrayObject>(theArray) || !inside(other, otherRange)) return;
  // Copy first: an array may be appended to itself.
  std::vector<const void*> values(other->values.begin() + otherRange.location,
                                  other->values.begin() + otherRange.location + otherRange.length);
  // Each append checks the capacity on its own, so once the array is full the remaining values are
  // skipped.
  for (const void* value : values) CFArrayAppendValue(theArray, value);
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
  auto* array = as<CFArrayObject>(theArray);
  if (!array || idx < 0 || size_t(idx) > array->values.size()) return;
  // Setting at the index equal to the count appends, subject to the capacity.
  if (size_t(idx) == array->values.size()) return CFArrayAppendValue(theArray, value);
  const void* old = array->values[size_t(idx)];
  // The new value is retained before the old one is released. Setting a value over itself
  // therefore never lets its count reach zero in between.
  array->values[size_t(idx)] = array->take(value);
  array->drop(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  auto* array = as<CFArrayObject>(theArray);
  if (!array || idx < 0 || size_t(idx) >= array->values.size()) return;
  const void* old = array->values[size_t(idx)];
  // The value is erased before it is released, so a release callback never sees it still stored.
  array->values.erase(array->values.begin() + idx);
  array->drop(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
  auto* array = as<CFArrayObject>(theArray);
  if (array) array->removeAll();
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
  auto* array = as<CFArrayObject>(theArray);
  if (!array || idx1 < 0 || idx2 < 0 || size_t(idx1) >= array->values.size() ||
      size_t(idx2) >= array->values.size())
    return;
  // A swap moves ownership within the array only, so no retain or release happens.
  std::swap(array->values[size_t(idx1)], array->values[size_t(idx2)]);
}

}  // extern "C"
