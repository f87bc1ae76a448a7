#include "ticket/VEKJobTicket.h"

#include <unistd.h>

#include <memory>
#include <new>

#include "ppd/PPDXControl.h"
#include "settings/RandomFileName.h"

namespace {

// Fragments up to this size are rendered on the stack.
constexpr int32_t kLocalFragmentBytes = 1024;

// The injection files' name stem in the temporary folder.
constexpr char kInjectFilePrefix[] = "/tmp/Torvo.temp";

// Owns one CF reference for a scope.
struct Owned {
  CFTypeRef ref;
  ~Owned() {
    if (ref) CFRelease(ref);
  }
};

}  // namespace

VEKJobTicket::VEKJobTicket(PrintSettingsTicket* ticket, CFStringRef dataKey)
    : JobTicket(kPMPrintSettingsTicketType),
      mSettings(ticket),
      mDataKey(dataKey ? CFStringCreateCopy(kCFAllocatorDefault, dataKey) : nullptr),
      mCount(0),
      mInjection(nullptr),
      mDirty(true) {
  mStatus = Create();
  mValid = mSettings && mDataKey && mInjection;
}

VEKJobTicket::~VEKJobTicket() {
  if (mInjection) CFRelease(mInjection);
  if (mDataKey) CFRelease(mDataKey);
}

OSStatus VEKJobTicket::Create() {
  if (mInjection) CFRelease(mInjection);
  mInjection = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  mCount = 0;
  mDirty = true;
  return mInjection ? noErr : memFullErr;
}

bool VEKJobTicket::Add(PostScriptInjectionSite site, unsigned char* bytes, unsigned long length) {
  if (!mInjection || length == 0) return true;
  if (!bytes || length > (unsigned long)kInjectMaxFragmentBytes ||
      mCount >= kInjectMaxFragments) {
    mStatus = paramErr;
    return false;
  }
  if (!AppendInjectionPair(mInjection, site, bytes, CFIndex(length))) {
    mStatus = memFullErr;
    return false;
  }
  ++mCount;
  mDirty = true;
  return true;
}

bool VEKJobTicket::Add(PostScriptInjectionSite site, PPDXControl* control) {
  if (!control) return false;
  int32_t size = control->PostScript(nullptr);
  if (size <= 0) return true;
  unsigned char local[kLocalFragmentBytes];
  std::unique_ptr<unsigned char[]> allocated;
  unsigned char* buffer = local;
  if (size > kLocalFragmentBytes) {
    allocated.reset(new (std::nothrow) unsigned char[size_t(size)]);
    if (!allocated) {
      mStatus = memFullErr;
      return false;
    }
    buffer = allocated.get();
  }
  int32_t length = control->PostScript(buffer);
  if (length < 0 || length > size) {
    mStatus = paramErr;
    return false;
  }
  return Add(site, buffer, (unsigned long)length);
}

bool VEKJobTicket::Save(CFStringRef clientID) {
  if (!mSettings) return false;
  if (!mDirty) return true;
  if (!clientID) {
    RemoveDataItem();
    return false;
  }
  if (mCount == 0) {
    RemoveDataItem();
    return true;
  }
  mDirty = false;
  Owned fileData{CreateInjectionFileData(mInjection)};
  char path[1024];
  Owned name{fileData.ref ? CreateRandomFileName(kInjectFilePrefix, path) : nullptr};
  Owned url{name.ref ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, CFStringRef(name.ref),
                                                     kCFURLPOSIXPathStyle, false)
                     : nullptr};
  if (!url.ref) {
    if (name.ref) unlink(path);
    mStatus = memFullErr;
    RemoveDataItem();
    return false;
  }
  SInt32 error = 0;
  if (!CFURLWriteDataAndPropertiesToResource(CFURLRef(url.ref), CFDataRef(fileData.ref), nullptr,
                                             &error)) {
    unlink(path);  // made for this save; nobody else knows its name
    mStatus = error;
    RemoveDataItem();
    return false;
  }
  OSStatus status = mSettings->Set(clientID, mDataKey, CFStringRef(name.ref), 0);
  if (status != noErr) {
    unlink(path);
    mStatus = status;
    RemoveDataItem();
    return false;
  }
  return true;
}

bool VEKJobTicket::Invalidate(CFStringRef) {
  mStatus = mSettings ? mSettings->Release(mDataKey) : kJobTicketNoTicket;
  return true;
}

void VEKJobTicket::RemoveDataItem() {
  if (mSettings && mDataKey) mSettings->Release(mDataKey);
}
