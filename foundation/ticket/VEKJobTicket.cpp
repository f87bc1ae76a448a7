/*
 * Collects one plug-in's PostScript fragments in an owned array, writes them on Save to a new
 * temporary file, and stores that file's path in the session's print-settings ticket. It also
 * stores a flattened option model as a ticket data item and rebuilds it with RestorePPD. Create
 * and Add set mDirty and Save clears it, so a second Save with nothing new does nothing. Fragments
 * go from Add to mInjection, then through CreateInjectionFileData to WriteWhole. The model goes
 * from Settings to a CFDataStream, then into a property-list item.
 */
#include "ticket/VEKJobTicket.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "platform/cfowned.h"
#include "platform/system/files.h"

#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "ppd/PPDXControl.h"
#include "ppd/VEKPPD.h"
#include "settings/CFDataStream.h"
#include "settings/RandomFileName.h"
#include "settings/Settings.h"

namespace {

// Fragments up to this size are rendered on the stack.
constexpr int32_t kLocalFragmentBytes = 1024;

// The injection files' name stem in the temporary folder.
constexpr char kInjectFilePrefix[] = "/tmp/Torvo.temp";

using Owned = CFOwned<>;

// Writes the bytes through fd, makes them durable and closes it: noErr, or
// ioErr (dskFulErr when the disk is full) with fd closed all the same.
OSStatus WriteWhole(int fd, const UInt8* bytes, size_t size) {
  OSStatus status = noErr;
  while (size > 0 && status == noErr) {
    ssize_t n = write(fd, bytes, size);
    // An interrupted write is retried. A write of zero bytes counts as ioErr, so the loop cannot
    // spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      status = n < 0 && (errno == ENOSPC || errno == EDQUOT) ? OSStatus(dskFulErr) : OSStatus(ioErr);
    } else {
      bytes += n;
      size -= size_t(n);
    }
  }
  // fsync runs only when every byte was written. close runs on every path so fd is never leaked,
  // and its failure is reported only when nothing failed earlier.
  if (status == noErr && fsync(fd) != 0) status = ioErr;
  if (close(fd) != 0 && status == noErr) status = ioErr;
  return status;
}

}  // namespace

VEKJobTicket::VEKJobTicket(PrintSettingsTicket* ticket, CFStringRef dataKey)
    : JobTicket(kPMPrintSettingsTicketType),
      mSettings(ticket),
      mDataKey(dataKey ? CFStringCreateCopy(kCFAllocatorDefault, dataKey) : nullptr),
      mCount(0),
      mInjection(nullptr),
      mDirty(true) {
  // Create runs before validity is decided, so when the array cannot be made the object is invalid
  // with memFullErr.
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
  // With no list nothing is added and true is returned; the constructor's validity already reports
  // that case.
  if (!mInjection || length == 0) return true;
  // These limits match what ReadInjectionFileData accepts; the 65537th fragment, for example, is
  // refused with paramErr.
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
  // The first call, with no buffer, gives the bytes needed. Up to 1024 bytes are rendered on the
  // stack; larger sizes are allocated on the heap.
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
  // A rendering longer than the announced size is refused, because it would not fit the buffer
  // sized from it.
  if (length < 0 || length > size) {
    mStatus = paramErr;
    return false;
  }
  return Add(site, buffer, (unsigned long)length);
}

bool VEKJobTicket::Save(CFStringRef clientID) {
  if (!mSettings) return false;
  // Not dirty means the last attempt already wrote or removed the item for this content.
  if (!mDirty) return true;
  if (!clientID) {
    RemoveDataItem();
    return false;
  }
  if (mCount == 0) {
    RemoveDataItem();
    return true;
  }
  // Cleared before the attempt, so a failed save is not repeated until an Add or Create marks the
  // content new again.
  mDirty = false;
  Owned fileData{CreateInjectionFileData(mInjection)};
  char path[1024];
  CFStringRef made = nullptr;
  // When the property list cannot be made, fd stays -1 and the memFullErr path below removes the
  // item.
  int fd = fileData.ref ? CreateRandomFile(kInjectFilePrefix, path, &made) : -1;
  // Owned takes the name whatever CreateRandomFile returned, so it is released on every path.
  Owned name{made};
  if (fd < 0) {
    mStatus = memFullErr;
    RemoveDataItem();
    return false;
  }
  // Written once, through the descriptor that created the file: whatever
  // appears at the path meanwhile is never written to or copied.
  OSStatus written = WriteWhole(fd, CFDataGetBytePtr(CFDataRef(fileData.ref)),
                                size_t(CFDataGetLength(CFDataRef(fileData.ref))));
  if (written != noErr) {
    unlink(path);  // made for this save; nobody else knows its name
    mStatus = written;
    RemoveDataItem();
    return false;
  }
  // The path is stored unlocked under the data key for clientID. If that fails the file is
  // unlinked, because the ticket will not name it.
  OSStatus status = mSettings->Set(clientID, mDataKey, CFStringRef(name.ref), 0);
  if (status != noErr) {
    unlink(path);
    mStatus = status;
    RemoveDataItem();
    return false;
  }
  return true;
}

bool VEKJobTicket::SavePPD(VEKPPD* model, CFStringRef key) {
  // The status is reset first, so a false return caused by a null argument leaves status 0.
  mStatus = noErr;
  if (!key || !model || !mSettings) return false;
  Settings settings;
  if (!settings.valid() || !model->Save(settings)) return false;
  CFDataStream stream;
  mStatus = settings.Save(&stream);
  if (mStatus != noErr) return false;
  // The settings bytes are wrapped as a property list whose root is data, the shape
  // CreateSavedModelData checks for on restore.
  Owned plist{CFPropertyListCreateData(kCFAllocatorDefault, stream.getData(),
                                       kCFPropertyListXMLFormat_v1_0, 0, nullptr)};
  if (!plist.ref) {
    mStatus = memFullErr;
    return false;
  }
  // The same key serves as both the client and the item key.
  mStatus = mSettings->Set(key, key, CFDataRef(plist.ref), 0);
  return mStatus == noErr;
}

namespace {

// The saved model's bytes inside the ticket item: a property list whose root
// is a data element. Null when the item is not one, or too large.
CFDataRef CreateSavedModelData(CFDataRef item) {
  // The size is checked before parsing, so an oversized item from the ticket is never parsed.
  if (CFDataGetLength(item) > kMaxSavedModelBytes) return nullptr;
  CFPropertyListRef root = CFPropertyListCreateWithData(kCFAllocatorDefault, item,
                                                        kCFPropertyListImmutable, nullptr, nullptr);
  // The parsed root is returned as a new object the caller releases; a root of any other type is
  // released here.
  if (root && CFGetTypeID(root) == CFDataGetTypeID()) return CFDataRef(root);
  if (root) CFRelease(root);
  return nullptr;
}

// True when the PPD at url carries the *PCFileName the model was saved from.
bool SavedFromThisPPD(VEKPPD& model, CFURLRef url) {
  const char* saved = model.PCFileName();
  // The saved *PCFileName is wrapped in a one-element list so ValidateFileName can compare it with
  // the PPD at url.
  Owned name{saved ? CFStringCreateWithCString(kCFAllocatorDefault, saved,
                                               kCFStringEncodingMacRoman)
                   : nullptr};
  if (!name.ref) return false;
  const void* names[] = {name.ref};
  Owned list{CFArrayCreate(kCFAllocatorDefault, names, 1, &kCFTypeArrayCallBacks)};
  return list.ref && PPDX::ValidateFileName(url, CFArrayRef(list.ref), nullptr);
}

}  // namespace

VEKPPD* VEKJobTicket::RestorePPD(CFStringRef key, CFURLRef ppdURL) {
  if (!key || !mSettings) return nullptr;
  CFDataRef item = nullptr;
  mStatus = mSettings->Get(key, item);
  // item is borrowed from the ticket and is not released here.
  if (mStatus != noErr || !item) return nullptr;
  Owned saved{CreateSavedModelData(item)};
  if (!saved.ref) return nullptr;
  CFDataStream stream(CFDataRef(saved.ref));
  Settings settings;
  // The bundle's printer list must be readable before the saved settings are read at all.
  Owned contents{CreatePDEContentsURL(key)};
  if (!contents.ref) return nullptr;
  PrinterListFile printers(CFURLRef(contents.ref), kCFPropertyListImmutable);
  if (!printers.IsValid()) return nullptr;
  mStatus = settings.Read(&stream, 0);
  if (mStatus != noErr) return nullptr;
  // The model is built before it is checked. One that fails the printer-name, PPD or *PCFileName
  // test is given back through Release rather than delete.
  VEKPPD* model = new (std::nothrow) VEKPPD(settings, ppdURL, printers.GetNameArray());
  if (!model) return nullptr;
  if (model->IsValidPrinterName() && model->IsValidPPD() && SavedFromThisPPD(*model, ppdURL))
    return model;
  model->Release();
  return nullptr;
}

bool VEKJobTicket::Invalidate(CFStringRef) {
  // clientID is not used. The status is the removal's result, or kJobTicketNoTicket when there is
  // no settings wrapper.
  mStatus = mSettings ? mSettings->Release(mDataKey) : kJobTicketNoTicket;
  return true;
}

void VEKJobTicket::RemoveDataItem() {
  // The removal's result lands in the wrapper's own status, not in this object's mStatus, so an
  // earlier failure stays readable.
  if (mSettings && mDataKey) mSettings->Release(mDataKey);
}
