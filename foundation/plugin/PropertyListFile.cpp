/*
 * Locates one property-list file, either as the home folder joined to a path or as a name inside a
 * folder, and reads and parses it whole during construction. The URL, the raw bytes and the parsed
 * list are each owned references that the destructor releases. Save turns an array into XML, keeps
 * that XML as the held bytes and writes it through WriteUserDataFile, which creates or replaces
 * the file with mode kUserDataFileMode. PrinterListFile runs the folder constructor and then
 * copies the string elements of the root dictionary's "PCFILENAME" array into a list it owns.
 */
#include "plugin/PropertyListFile.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// HOME, else the home folder of the user in the password database.
std::string homeFolder() {
  // A HOME that is set but empty is returned as it is, and the path then stands alone.
  if (const char* home = std::getenv("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, and 16384 bytes are used in that case; if the
  // buffer is too small, getpwuid_r fails and the result is empty.
  std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

// Whether the file at url is larger than maxBytes (0: no limit). A file
// that cannot be examined is left to the read to report.
bool tooLarge(CFURLRef url, CFIndex maxBytes) {
  // A limit of 0 or below means that no size is checked.
  if (maxBytes <= 0) return false;
  char path[PATH_MAX];
  struct stat info;
  // If the path cannot be made or stat fails, the result is false, so the read that follows
  // reports the error; for example, maxBytes 1000 with a file of 1001 bytes gives true.
  return CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path) &&
         stat(path, &info) == 0 && info.st_size > off_t(maxBytes);
}

}  // namespace

PropertyListFile::PropertyListFile(const char* path, CFPropertyListMutabilityOptions mutability, CFIndex maxBytes)
    : mMaxBytes(maxBytes) {
  // The two parts are joined with no separator, so path must begin with "/"; for example, home /h
  // and path /p.plist give /h/p.plist.
  std::string full = homeFolder() + (path ? path : "");
  // If the conversion fails, mURL stays null and nothing is read.
  CFStringRef text = CFStringCreateWithCString(nullptr, full.c_str(), GetApplicationTextEncoding());
  if (text) {
    mURL = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
  }
  if (mURL) CreatePropertyListFromFile(mURL, mutability);
  // This is set even when the URL could not be made or the read failed.
  mConstructed = true;
}

PropertyListFile::PropertyListFile(CFURLRef folder, CFStringRef name, CFPropertyListMutabilityOptions mutability) {
  if (folder && name) mURL = CFURLCreateCopyAppendingPathComponent(nullptr, folder, name, false);
  // Unlike the path constructor, a missing URL leaves mConstructed false; mMaxBytes stays 0 here,
  // so the file has no size limit.
  if (!mURL) return;
  CreatePropertyListFromFile(mURL, mutability);
  mConstructed = true;
}

PropertyListFile::~PropertyListFile() {
  if (mURL) CFRelease(mURL);
  if (mData) CFRelease(mData);
  if (mPropertyList) CFRelease(mPropertyList);
}

bool PropertyListFile::CreatePropertyListFromFile(CFURLRef url, CFPropertyListMutabilityOptions mutability) {
  // An oversized file sets only mError and leaves the held bytes and list as they were.
  if (tooLarge(url, mMaxBytes)) {
    mError = kCFURLImproperArgumentsError;
    return false;
  }
  CFDataRef data = nullptr;
  // When the read fails, mError holds the CF status and the earlier bytes and list are kept.
  bool read = CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, &mError);
  if (!read) return false;
  if (mData) CFRelease(mData);
  mData = data;
  if (mPropertyList) CFRelease(mPropertyList);
  // This is null when the bytes do not parse, and the method still returns true.
  mPropertyList = CFPropertyListCreateWithData(nullptr, mData, mutability, nullptr, nullptr);
  return true;
}

bool PropertyListFile::Save(CFArrayRef array) {
  mError = 0;
  CFDataRef xml = CFPropertyListCreateData(nullptr, array, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  if (!xml) {
    mError = memFullErr;
    return false;
  }
  // The held bytes become the new XML before the write, even if the write then fails;
  // mPropertyList is not reparsed.
  if (mData) CFRelease(mData);
  mData = xml;
  return WriteUserDataFile(mURL, mData, &mError);
}

bool WriteUserDataFile(CFURLRef url, CFDataRef data, SInt32* error) {
  SInt32 mode = kUserDataFileMode;
  // The mode goes in as a CFNumber under kCFURLFilePOSIXMode, the property that the write applies
  // to the file.
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &mode);
  const void* keys[] = {kCFURLFilePOSIXMode};
  const void* values[] = {number};
  CFDictionaryRef properties =
      number ? CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks)
             : nullptr;
  // The dictionary retained the number through its value callbacks, so this release leaves the
  // dictionary as the only owner.
  if (number) CFRelease(number);
  // A failed allocation of either the number or the dictionary is reported as memFullErr.
  if (!properties) {
    if (error) *error = memFullErr;
    return false;
  }
  const bool written = CFURLWriteDataAndPropertiesToResource(url, data, properties, error);
  CFRelease(properties);
  return written;
}

PrinterListFile::PrinterListFile(CFURLRef contentsFolder, CFPropertyListMutabilityOptions mutability)
    : PropertyListFile(contentsFolder, CFSTR("PrinterList.plist"), mutability) {
  CFPropertyListRef plist = GetPropertyList();
  CFTypeRef names = mConstructed && CFGetTypeID(plist) == CFDictionaryGetTypeID()
                        ? CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("PCFILENAME"))
                        : nullptr;
  // Validity is decided below; a root that is not a dictionary, or a missing key, leaves the
  // object invalid.
  mConstructed = false;
  if (CFGetTypeID(names) != CFArrayGetTypeID()) return;
  // Callers compare every element with a PPD's file name: keep only strings.
  mNames = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  if (!mNames) return;
  auto array = static_cast<CFArrayRef>(names);
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    // Elements that are not strings are dropped, so ["a.ppd", 3, "b.ppd"] gives ["a.ppd",
    // "b.ppd"].
    if (CFGetTypeID(item) == CFStringGetTypeID()) CFArrayAppendValue(mNames, item);
  }
  // An empty "PCFILENAME" array still counts as valid, with an empty name list.
  mConstructed = true;
}

PrinterListFile::~PrinterListFile() {
  if (mNames) CFRelease(mNames);
}
