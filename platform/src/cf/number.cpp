// CFNumber (an integer or a real) and the two CFBoolean constants.
#include <cmath>
#include <cstring>
#include <limits>

#include "core/runtime.h"
#include "platform/cf/number.h"

// Holds either an int64_t or a double, with isReal choosing which one counts; CFNumberCreate
// leaves the other member at 0.
struct CFNumberObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kNumber;
  CFNumberObject() : Object(kType) {}

  bool isReal = false;
  int64_t integer = 0;
  double real = 0;

  // The value as a double, used wherever an integer meets a real; integers beyond 2^53 may round
  // in this conversion.
  double asReal() const { return isReal ? real : double(integer); }
  // Two integers compare exactly, and any pair that includes a real compares as doubles, so 3 and
  // 3.0 are equal. other must be a CFNumberObject, because of the static_cast.
  bool equals(const Object& other) const override {
    auto& o = static_cast<const CFNumberObject&>(other);
    if (!isReal && !o.isReal) return integer == o.integer;
    if (std::isnan(asReal()) && std::isnan(o.asReal())) return true;  // one value, as in files
    return asReal() == o.asReal();
  }
  CFHashCode hash() const override {
    // Integral reals hash as the integer they equal.
    if (!isReal) return CFHashCode(integer);
    // Example: 3.0 gives a modf result of 0 and whole 3, so it hashes as 3, the same as the
    // integer 3 it equals. The ±9.2e18 bounds keep whole within int64_t before the cast.
    double whole;
    if (std::modf(real, &whole) == 0 && whole >= -9.2e18 && whole <= 9.2e18)
      return CFHashCode(int64_t(whole));
    // Fractional, infinite and out-of-range values hash their bit pattern.
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return CFHashCode(bits);
  }
};

struct CFBooleanObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kBoolean;
  explicit constexpr CFBooleanObject(bool v) : Object(kType, true), value(v) {}
  bool value;
  // True hashes as 1 and false as 0.
  CFHashCode hash() const override { return value ? 1 : 0; }
};

namespace {

using cf::as;

// Reads a T from p with memcpy, so p needs no alignment, and widens it to int64_t; the result is
// always true.
template <class T>
bool readInteger(const void* p, int64_t& out) {
  T v;
  std::memcpy(&v, p, sizeof v);
  out = int64_t(v);
  return true;
}

// Writes n as a T at p and returns whether it fit exactly. A real in range is truncated toward
// zero, so 2.5 as int8_t stores 2 and returns false. A real out of range stores T's minimum when
// negative and its maximum otherwise, and NaN stores the maximum. An integer out of range wraps,
// so 300 as int8_t stores 44 and returns false.
template <class T>
bool storeInteger(const CFNumberObject& n, void* p) {
  T v;
  bool exact;
  if (n.isReal) {
    double r = n.real;
    bool inRange = r >= double(std::numeric_limits<T>::min()) &&
                   r <= double(std::numeric_limits<T>::max()) && !std::isnan(r);
    v = inRange ? T(r) : (r < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max());
    exact = inRange && double(v) == r;
  } else {
    exact = n.integer >= int64_t(std::numeric_limits<T>::min()) &&
            n.integer <= int64_t(std::numeric_limits<T>::max());
    v = T(n.integer);
  }
  std::memcpy(p, &v, sizeof v);
  return exact;
}

// Converts through asReal and counts as exact when the stored value reads back unchanged, with NaN
// always exact. For example, the integer 16777217 as float becomes 16777216 and returns false.
template <class T>
bool storeReal(const CFNumberObject& n, void* p) {
  T v = T(n.asReal());
  std::memcpy(p, &v, sizeof v);
  return n.isReal ? (std::isnan(n.real) || double(v) == n.real) : int64_t(v) == n.integer;
}

}  // namespace

extern "C" {

CFTypeID CFNumberGetTypeID(void) { return cf::kNumber; }

// Reads the bytes at valuePtr as the C type that theType names, keeps the result as int64_t or
// double, and ignores the allocator. A null valuePtr or an unknown type gives null, and a float
// widens to double exactly.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
  if (!valuePtr) return nullptr;
  int64_t integer = 0;
  double real = 0;
  bool isReal = false;
  switch (theType) {
    case kCFNumberSInt8Type: case kCFNumberCharType: readInteger<int8_t>(valuePtr, integer); break;
    case kCFNumberSInt16Type: case kCFNumberShortType: readInteger<int16_t>(valuePtr, integer); break;
    case kCFNumberSInt32Type: case kCFNumberIntType: readInteger<int32_t>(valuePtr, integer); break;
    case kCFNumberSInt64Type: case kCFNumberLongLongType: readInteger<int64_t>(valuePtr, integer); break;
    case kCFNumberLongType: case kCFNumberCFIndexType: readInteger<long>(valuePtr, integer); break;
    case kCFNumberFloat32Type: case kCFNumberFloatType: {
      float f;
      std::memcpy(&f, valuePtr, sizeof f);
      real = f;
      isReal = true;
      break;
    }
    case kCFNumberFloat64Type: case kCFNumberDoubleType:
      std::memcpy(&real, valuePtr, sizeof real);
      isReal = true;
      break;
    default: return nullptr;
  }
  auto* number = cf::make<CFNumberObject>();
  if (!number) return nullptr;
  number->isReal = isReal;
  number->integer = integer;
  number->real = real;
  return number;
}

// Reports how the value is stored, not the type given at creation: a number made from
// kCFNumberSInt8Type reads back as kCFNumberSInt64Type. Returns 0 when as yields null.
CFNumberType CFNumberGetType(CFNumberRef number) {
  auto* n = as<CFNumberObject>(number);
  if (!n) return 0;
  return n->isReal ? kCFNumberFloat64Type : kCFNumberSInt64Type;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  auto* n = as<CFNumberObject>(number);
  return n && n->isReal;
}

// storeInteger and storeReal write a value even when it does not fit, so the result tells whether
// the output is exact, not whether anything was written.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  auto* n = as<CFNumberObject>(number);
  if (!n || !valuePtr) return false;
  switch (theType) {
    case kCFNumberSInt8Type: case kCFNumberCharType: return storeInteger<int8_t>(*n, valuePtr);
    case kCFNumberSInt16Type: case kCFNumberShortType: return storeInteger<int16_t>(*n, valuePtr);
    case kCFNumberSInt32Type: case kCFNumberIntType: return storeInteger<int32_t>(*n, valuePtr);
    case kCFNumberSInt64Type: case kCFNumberLongLongType: return storeInteger<int64_t>(*n, valuePtr);
    case kCFNumberLongType: case kCFNumberCFIndexType: return storeInteger<long>(*n, valuePtr);
    case kCFNumberFloat32Type: case kCFNumberFloatType: return storeReal<float>(*n, valuePtr);
    case kCFNumberFloat64Type: case kCFNumberDoubleType: return storeReal<double>(*n, valuePtr);
    default: return false;
  }
}

// Null sorts before any number, and two nulls are equal. Integer pairs compare exactly; other
// pairs compare as doubles, where a NaN is neither less nor greater than anything and so compares
// equal.
CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
  auto* a = as<CFNumberObject>(number);
  auto* b = as<CFNumberObject>(otherNumber);
  if (!a || !b) return a ? kCFCompareGreaterThan : (b ? kCFCompareLessThan : kCFCompareEqualTo);
  if (!a->isReal && !b->isReal)
    return a->integer < b->integer ? kCFCompareLessThan
                                   : (a->integer > b->integer ? kCFCompareGreaterThan : kCFCompareEqualTo);
  double x = a->asReal(), y = b->asReal();
  return x < y ? kCFCompareLessThan : (x > y ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFTypeID CFBooleanGetTypeID(void) { return cf::kBoolean; }

// Constant-initialised, so they are ready before any other static runs.
static constinit const CFBooleanObject gTrue(true);
static constinit const CFBooleanObject gFalse(false);
const CFBooleanRef kCFBooleanTrue = &gTrue;
const CFBooleanRef kCFBooleanFalse = &gFalse;

// Gives false for null or for anything as does not take as a boolean, as well as for
// kCFBooleanFalse.
Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  auto* b = as<CFBooleanObject>(boolean);
  return b && b->value;
}

}  // extern "C"
