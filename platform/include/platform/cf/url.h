// CFURL: file URLs over absolute POSIX paths, and reading and writing whole
// files through them.
#pragma once

#include "platform/cf/base.h"
#include "platform/cf/array.h"
#include "platform/cf/data.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/string.h"

struct FSRef;

extern "C" {

typedef const struct CFURLObject* CFURLRef;

typedef CFIndex CFURLPathStyle;
enum { kCFURLPOSIXPathStyle = 0 };

// Status codes of the resource calls.
enum {
  kCFURLUnknownError = -10,
  kCFURLResourceNotFoundError = -12,
  kCFURLResourceAccessViolationError = -13,
  kCFURLImproperArgumentsError = -15,
  kCFURLUnknownPropertyKeyError = -17,
};

CFTypeID CFURLGetTypeID(void);
// A relative path is taken against the current directory. Only the POSIX
// style is known; null for others and for an empty path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory);
// Null when the component is empty or holds a '/'.
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef alloc, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory);
// The parent folder (as a directory URL); the root stays the root.
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef alloc, CFURLRef url);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
// The path, NUL-terminated; false when it does not fit in maxBufLen bytes.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
Boolean CFURLHasDirectoryPath(CFURLRef anURL);
// False when no file or folder exists at the URL.
Boolean CFURLGetFSRef(CFURLRef url, struct FSRef* fsRef);

// Reads the whole file into a new data object. Properties are not offered:
// pass null for properties and desiredProperties. errorCode gets 0 or one of
// the codes above (kCFURLImproperArgumentsError also for a file larger than
// 256 MiB).
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties,
                                                 CFArrayRef desiredProperties, SInt32* errorCode);
// The one property a write takes: the file's POSIX mode, a number from 0 to
// 07777.
extern const CFStringRef kCFURLFilePOSIXMode;

// Replaces the file with the data: written to a temporary file in the same
// folder and renamed over the target, so the file is never left half written.
// The file's mode is the one propertiesToWrite gives under
// kCFURLFilePOSIXMode (files of user data ask for 0600); without it a file
// replaced keeps its mode and a new one is made 0666. Either way the
// process's umask applies, as to any file it creates. Any other property
// gives kCFURLUnknownPropertyKeyError; a mode out of range
// kCFURLImproperArgumentsError.
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                              CFDictionaryRef propertiesToWrite, SInt32* errorCode);

}  // extern "C"
