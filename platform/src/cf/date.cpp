// CFDate and CFError.
#include <chrono>

#include "cf/string_object.h"
#include "platform/cf/date.h"

struct CFDateObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kDate;
  // at is const and set only here, so a date never changes after creation.
  explicit CFDateObject(CFAbsoluteTime t) : Object(kType), at(t) {}
  bool equals(const Object& other) const override {
    return at == static_cast<const CFDateObject&>(other).at;
  }
  // Truncates to whole seconds, so dates a fraction apart hash alike yet compare unequal, which
  // still keeps equal dates' hashes equal.
  CFHashCode hash() const override { return CFHashCode(int64_t(at)); }
  const CFAbsoluteTime at;
};

struct CFErrorObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kError;
  // Domain and description go through CFStringCreateCopy, so the error holds its own references,
  // and the destructor releases both.
  CFErrorObject(CFErrorDomain d, CFIndex c, CFStringRef text)
      : Object(kType), domain(CFStringCreateCopy(nullptr, d)), code(c),
        description(CFStringCreateCopy(nullptr, text)) {}
  ~CFErrorObject() override {
    CFRelease(domain);
    CFRelease(description);
  }
  CFStringRef domain;
  CFIndex code;
  CFStringRef description;
};

extern "C" {

const CFErrorDomain kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");

CFTypeID CFDateGetTypeID(void) { return cf::kDate; }

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) {
  using namespace std::chrono;
  double unix = duration<double>(system_clock::now().time_since_epoch()).count();
  // Shifts seconds since the Unix epoch by the named interval, so the result counts from the
  // reference date that constant describes.
  return unix - kCFAbsoluteTimeIntervalSince1970;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return cf::make<CFDateObject>(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
  auto* date = cf::as<CFDateObject>(theDate);
  // A null or non-date reference reads as 0, which looks the same as the reference date itself.
  return date ? date->at : 0;
}

CFTypeID CFErrorGetTypeID(void) { return cf::kError; }

CFErrorRef CFErrorCreateWithDescription(CFAllocatorRef, CFErrorDomain domain, CFIndex code,
                                        CFStringRef description) {
  return cf::make<CFErrorObject>(domain, code, description);
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
  auto* error = cf::as<CFErrorObject>(err);
  return error ? error->domain : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
  auto* error = cf::as<CFErrorObject>(err);
  return error ? error->code : 0;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err) {
  auto* error = cf::as<CFErrorObject>(err);
  // Returns a new copy that the caller releases; null when the error has no description.
  return error && error->description ? CFStringCreateCopy(nullptr, error->description) : nullptr;
}

}  // extern "C"
