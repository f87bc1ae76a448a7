/*
 * Resolves localized strings against either the bundle recorded by InitBundle or one passed in.
 * Separately, it keeps a retained bundle cache that MyGetBundle fills, MyFreeBundle empties and
 * CreatePDEContentsURL reads. The recorded bundle and the cache are independent: InitBundle never
 * fills the cache, and MyFreeBundle leaves the recorded bundle alone.
 */
#include "plugin/PDEBundle.h"

#include <cstring>

#include "platform/hitoolbox.h"

bool PDEBundle::mInit = false;
CFBundleRef PDEBundle::mBundle = nullptr;

namespace {
CFBundleRef gCachedBundle = nullptr;

CFBundleRef orRecorded(CFBundleRef bundle, CFBundleRef recorded) { return bundle ? bundle : recorded; }
}  // namespace

void PDEBundle::InitBundle(CFBundleRef bundle) {
  mBundle = bundle;
  mInit = true;
}

CFStringRef PDEBundle::GetLocalizedCFString(CFStringRef key, CFBundleRef bundle) {
  return GetLocalizedCFStringFromFile(key, nullptr, bundle);
}

CFStringRef PDEBundle::GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table, CFBundleRef bundle) {
  bundle = orRecorded(bundle, mBundle);
  if (!bundle || !key) return nullptr;
  // Passing key as the default value makes a missing entry come back as the key itself rather than
  // null.
  return CFBundleCopyLocalizedString(bundle, key, key, table);
}

UInt32 PDEBundle::GetLocalizedString(CFStringRef key, char* buffer, UInt32 size, CFBundleRef bundle) {
  bundle = orRecorded(bundle, mBundle);
  if (!bundle || !buffer || size == 0) return 0;
  CFStringRef text = GetLocalizedCFString(key, bundle);
  if (!text) {
    buffer[0] = '\0';
    return 0;
  }
  bool converted = ConvertCFString(text, buffer, size, GetApplicationTextEncoding());
  CFRelease(text);
  // On a failed conversion the buffer is reset to empty rather than left with whatever was
  // written.
  if (!converted) {
    buffer[0] = '\0';
    return 0;
  }
  // The length excludes the NUL, so it is at most size - 1.
  return UInt32(std::strlen(buffer));
}

bool PDEBundle::ConvertCFString(CFStringRef text, char* buffer, UInt32 size, CFStringEncoding encoding) {
  if (text && buffer && size > 0 && CFStringGetCString(text, buffer, CFIndex(size), encoding)) return true;
  SysBeep(1);
  return false;
}

CFBundleRef MyGetBundle(CFStringRef identifier) {
  if (!gCachedBundle) {
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(identifier);
    // Retained, so the cache stays valid until MyFreeBundle releases it, independent of the
    // unretained lookup result.
    if (bundle) gCachedBundle = static_cast<CFBundleRef>(const_cast<void*>(CFRetain(bundle)));
  }
  return gCachedBundle;
}

CFBundleRef MyFreeBundle(CFStringRef) {
  if (gCachedBundle) CFRelease(gCachedBundle);
  gCachedBundle = nullptr;
  return nullptr;
}

CFURLRef CreatePDEContentsURL(CFStringRef identifier) {
  CFBundleRef bundle = MyGetBundle(identifier);
  if (!bundle) return nullptr;
  CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
  if (!bundleURL) return nullptr;
  CFURLRef contents = CFURLCreateCopyAppendingPathComponent(nullptr, bundleURL, CFSTR("Contents"), true);
  CFRelease(bundleURL);
  return contents;
}
