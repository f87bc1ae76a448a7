// PropertyListFile: one XML property-list file, read whole at construction and
// written back on request. PrinterListFile: the bundle's list of the PPD file
// names ("*PCFileName") the plug-in serves. Dialog thread only.
#pragma once

#include "platform/corefoundation.h"

class PropertyListFile {
 public:
  // The file at the home folder followed by path (HOME, else the password
  // database's home folder, else the path alone). Read at once; constructed
  // whether or not the file could be read. A file larger than maxBytes (when
  // not 0) is not read: kCFURLImproperArgumentsError, as if unreadable.
  PropertyListFile(const char* path, CFPropertyListMutabilityOptions mutability, CFIndex maxBytes = 0);
  // The file of that name in folder; read and constructed when the URL can be made.
  PropertyListFile(CFURLRef folder, CFStringRef name, CFPropertyListMutabilityOptions mutability);
  virtual ~PropertyListFile();
  PropertyListFile(const PropertyListFile&) = delete;
  PropertyListFile& operator=(const PropertyListFile&) = delete;

  // Reads the file into the held bytes and parses them; true when the file
  // was read, even if the bytes did not parse.
  bool CreatePropertyListFromFile(CFURLRef url, CFPropertyListMutabilityOptions mutability);
  // Writes the XML form of array over the file, atomically, as a file of
  // the user's data (WriteUserDataFile); keeps it as the held bytes. False with the status in GetError (memFullErr when the XML
  // cannot be made).
  bool Save(CFArrayRef array);

  // Borrowed; null when the file did not parse.
  CFPropertyListRef GetPropertyList() const { return mPropertyList; }
  // Borrowed; null when the URL could not be made.
  CFURLRef GetURL() const { return mURL; }
  bool IsConstructed() const { return mConstructed; }
  SInt32 GetError() const { return mError; }

 protected:
  bool mConstructed = false;

 private:
  CFIndex mMaxBytes = 0;
  CFURLRef mURL = nullptr;
  CFDataRef mData = nullptr;
  CFPropertyListRef mPropertyList = nullptr;
  SInt32 mError = 0;
};

// The mode of the files that hold the user's own data (tickets, the
// preferences list): read and written by the user alone.
inline constexpr SInt32 kUserDataFileMode = 0600;

// Writes data over the file at url atomically, created or replaced with
// kUserDataFileMode (less the umask). False with *error (when given) set to
// the status.
bool WriteUserDataFile(CFURLRef url, CFDataRef data, SInt32* error);

class PrinterListFile : public PropertyListFile {
 public:
  // Reads "PrinterList.plist" in the bundle's Contents folder. Valid only when
  // its root is a dictionary with a "PCFILENAME" array; the names are its
  // string elements (others are left out).
  PrinterListFile(CFURLRef contentsFolder, CFPropertyListMutabilityOptions mutability);
  ~PrinterListFile() override;

  bool IsValid() const { return mConstructed; }
  // Borrowed; null when not valid.
  CFArrayRef GetNameArray() const { return mNames; }

 private:
  CFMutableArrayRef mNames = nullptr;
};
