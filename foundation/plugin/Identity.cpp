/*
 * Derives the plug-in's identifier strings and bundle lookups from the bundle's gPlugInIdentity
 * record. Constant strings are borrowed, the Create functions return new strings the caller
 * releases, and Bundle caches its lookup.
 */
#include "plugin/Identity.h"

#include <string>

namespace {

CFStringRef createString(const std::string& text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

}  // namespace

void GetCreatorID(OSType& creator) { creator = gPlugInIdentity.creator; }

CFStringRef GetBundleID() { return CFStringMakeConstantString(gPlugInIdentity.bundleID); }

CFBundleRef GetBundleRef() { return CFBundleGetBundleWithIdentifier(GetBundleID()); }

CFStringRef CreateNIBFileName() { return createString(gPlugInIdentity.nibName); }

// For the Pigmora bundle this gives "VEK.PSData.com.vek.print.pde.Pigmora".
CFStringRef CreatePostscriptDataFileKey() {
  return createString(std::string(kPostscriptDataKeyPrefix) + gPlugInIdentity.bundleID);
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix) {
  CFMutableStringRef identifier = CFStringCreateMutableCopy(nullptr, 0, GetBundleID());
  if (identifier && suffix) CFStringAppend(identifier, suffix);
  return identifier;
}

Bundle::~Bundle() {
  if (mIdentifier) CFRelease(mIdentifier);
}

CFBundleRef Bundle::Get() {
  // A failed lookup leaves mBundle null, so the next Get tries the lookup again.
  if (!mBundle && mIdentifier) mBundle = CFBundleGetBundleWithIdentifier(mIdentifier);
  return mBundle;
}
