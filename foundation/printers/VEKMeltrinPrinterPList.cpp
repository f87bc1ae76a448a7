#include "printers/VEKMeltrinPrinterPList.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/cfowned.h"

namespace {

// The elements of one printer's triple, from its name element.
constexpr CFIndex kAddressOffset = 1;
constexpr CFIndex kTwoWayOffset = 2;
constexpr CFIndex kTripleSize = 3;

// Makes the missing folders of the list's path below the home folder
// (mode 0700, as the user's own preferences folder); nothing above it, and
// nothing without a home folder. A folder that cannot be made is left to
// the write to report.
void makePreferencesFolders(CFURLRef url) {
  char path[PATH_MAX];
  if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) return;
  const std::string full(path), below(kMeltrinPrinterListPath);
  if (full.size() <= below.size() || full.compare(full.size() - below.size(), below.size(), below) != 0) return;
  const std::string home = full.substr(0, full.size() - below.size());
  for (size_t slash = below.find('/', 1); slash != std::string::npos; slash = below.find('/', slash + 1)) {
    const std::string folder = home + below.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

VEKMeltrinPrinterPList::VEKMeltrinPrinterPList()
    : PropertyListFile(kMeltrinPrinterListPath, kCFPropertyListImmutable, kMaxPrinterListBytes) {
  CFPropertyListRef root = GetPropertyList();
  const bool isList = root && CFGetTypeID(root) == CFArrayGetTypeID();
  if (isList)
    mList = CFArrayCreateMutableCopy(nullptr, 0, static_cast<CFArrayRef>(root));
  else
    mList = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  mValid = mList != nullptr;
  mSavable = isList || (!root && GetError() == kCFURLResourceNotFoundError);
}

VEKMeltrinPrinterPList::~VEKMeltrinPrinterPList() {
  if (mList) CFRelease(mList);
}

CFIndex VEKMeltrinPrinterPList::Exists(CFStringRef name, bool& found) const {
  found = false;
  if (!mList) return 0;
  const CFIndex count = CFArrayGetCount(mList);
  CFIndex index = 0;
  for (; index < count; index += kTripleSize) {
    if (index + kTripleSize > count) continue;  // an incomplete triple at the end
    CFTypeRef entry = CFArrayGetValueAtIndex(mList, index);
    if (name && CFGetTypeID(entry) == CFStringGetTypeID() &&
        CFStringCompare(static_cast<CFStringRef>(entry), name, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
      found = true;
      return index;
    }
  }
  return index;
}

CFStringRef VEKMeltrinPrinterPList::Find(CFStringRef name) const {
  bool found = false;
  const CFIndex index = Exists(name, found);
  if (!found) return nullptr;
  CFTypeRef address = CFArrayGetValueAtIndex(mList, index + kAddressOffset);
  return CFGetTypeID(address) == CFStringGetTypeID() ? static_cast<CFStringRef>(address) : nullptr;
}

bool VEKMeltrinPrinterPList::getIPEnabled(CFStringRef name) const {
  bool found = false;
  const CFIndex index = Exists(name, found);
  if (!found) return false;
  CFTypeRef twoWay = CFArrayGetValueAtIndex(mList, index + kTwoWayOffset);
  return CFGetTypeID(twoWay) == CFBooleanGetTypeID() && CFBooleanGetValue(static_cast<CFBooleanRef>(twoWay));
}

bool VEKMeltrinPrinterPList::setIPEnabled(CFStringRef name, bool on) {
  bool found = false;
  const CFIndex index = Exists(name, found);
  if (!found) return false;
  CFArraySetValueAtIndex(mList, index + kTwoWayOffset, on ? kCFBooleanTrue : kCFBooleanFalse);
  return true;
}

bool VEKMeltrinPrinterPList::Add(CString* name, CString* address, bool twoWay) {
  if (!mList || !name || !address) return false;
  const CFStringEncoding encoding = GetApplicationTextEncoding();
  CFOwned<CFStringRef> nameText(static_cast<const char*>(*name)
                                    ? CFStringCreateWithCString(nullptr, *name, encoding)
                                    : nullptr);
  CFOwned<CFStringRef> addressText(static_cast<const char*>(*address)
                                       ? CFStringCreateWithCString(nullptr, *address, encoding)
                                       : nullptr);
  if (!nameText || !addressText) return false;
  CFBooleanRef flag = twoWay ? kCFBooleanTrue : kCFBooleanFalse;
  bool found = false;
  const CFIndex index = Exists(nameText, found);
  if (found) {
    CFArraySetValueAtIndex(mList, index + kAddressOffset, addressText);
    CFArraySetValueAtIndex(mList, index + kTwoWayOffset, flag);
    return true;
  }
  // An incomplete triple at the end can never be found; appending after it
  // would shift the new triple off the triples' alignment, so that it could
  // not be found either once saved and read again. It goes first.
  for (CFIndex count = CFArrayGetCount(mList); count % kTripleSize != 0; --count)
    CFArrayRemoveValueAtIndex(mList, count - 1);
  CFArrayAppendValue(mList, nameText);
  CFArrayAppendValue(mList, addressText);
  CFArrayAppendValue(mList, flag);
  return true;
}

bool VEKMeltrinPrinterPList::Save() {
  if (!mList || !mSavable) return false;
  makePreferencesFolders(GetURL());
  return PropertyListFile::Save(mList);
}

CFStringRef GetCurrentPrinterName(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (!session || PMSessionGetCurrentPrinter(session, &printer) != noErr || !printer) return nullptr;
  return PMPrinterGetName(printer);
}
