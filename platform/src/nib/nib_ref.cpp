/*
 * Makes interface-file references by checking that the bundle's Contents/Resources folder holds a
 * regular file named after the nib. The bundle is kept retained in the reference until
 * DisposeNibReference releases it. Two atomic counters track how many references were ever made
 * and how many are still alive.
 */
#include "nib/nib_ref.h"

#include <sys/stat.h>

#include <atomic>
#include <new>

#include "cf/bundle_object.h"
#include "cf/string_object.h"
#include "platform/standin.h"

namespace {
std::atomic<CFIndex> gLoads{0};
std::atomic<CFIndex> gLive{0};
}  // namespace

extern "C" {

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName,
                                        IBNibRef* outNibRef) {
  // The output is nulled first, so every failure after this leaves it null.
  if (outNibRef) *outNibRef = nullptr;
  std::string name = cf::str::toUTF8(inNibName);
  // A slash in the name is refused, which keeps the path inside the Resources folder.
  if (!inBundle || !outNibRef || name.empty() || name.find('/') != std::string::npos) return paramErr;
  std::string path = cf::bundle::path(inBundle) + "/Contents/Resources/" + name + ".nib";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kIBCarbonRuntimeCantFindNibFile;
  auto* ref = new (std::nothrow) OpaqueIBNibRef{inBundle, path};
  if (!ref) return memFullErr;
  CFRetain(inBundle);
  *outNibRef = ref;
  ++gLoads;
  ++gLive;
  return noErr;
}

void DisposeNibReference(IBNibRef inNibRef) {
  if (!inNibRef) return;
  CFRelease(inNibRef->bundle);
  delete inNibRef;
  --gLive;
}

CFIndex StandInNibLoadCount(void) { return gLoads; }
CFIndex StandInNibLiveCount(void) { return gLive; }

}  // extern "C"
