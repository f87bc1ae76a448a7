// CFBundle and CFPlugIn. A bundle is a folder holding Contents/Info.plist;
// its executable is Contents/Linux/<CFBundleExecutable>, its resources live in
// Contents/Resources/ with localised strings tables in English.lproj/.
#pragma once

#include "platform/cf/base.h"
#include "platform/cf/array.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/url.h"
#include "platform/cf/uuid.h"

extern "C" {

typedef struct CFBundleObject* CFBundleRef;
typedef struct CFBundleObject* CFPlugInRef;

CFTypeID CFBundleGetTypeID(void);
// The bundle at the folder: the same object for the same folder. A created
// bundle stays registered for the life of the process (its code may be
// loaded), so it can be found by identifier. Null when the folder has no
// readable Contents/Info.plist holding a dictionary.
CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL);
// A created bundle with that "CFBundleIdentifier" (borrowed), or null.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// Borrowed values of the information property list.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// An existing resource "name.type" (type may be null or empty when the name
// carries its extension) in Contents/Resources/[subDir/], else in its
// English.lproj/[subDir/]; null when there is none.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName);
// The value of key in the table Contents/Resources/English.lproj/<table>.strings
// ("Localizable" when tableName is null). A missing key, table or bundle gives
// value when it is non-empty, else the key itself. Tables hold lines
// "key" = "value"; with \" \\ \n \t \r \U escapes and C comments, in UTF-8
// or UTF-16 with a byte-order mark; a malformed table counts as empty.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName);
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment) \
  CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))

// dlopen(RTLD_NOW | RTLD_LOCAL) of the executable; true when it is loaded.
// Failures are reported on standard error.
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// Loads the executable when needed; null when the symbol is not exported.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

// Plug-ins: a bundle whose information property list maps plug-in type UUID
// strings to arrays of factory UUID strings ("CFPlugInTypes") and factory UUID
// strings to exported function names ("CFPlugInFactories").
typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);
// New arrays of factory UUIDs for the type, in all created bundles or in one.
CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);
// Loads the factory's bundle and calls its factory with the type; null when
// the factory is unknown or its function missing.
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
// Counts the live instances of a factory (see platform/standin.h).
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

}  // extern "C"
