// Resource Manager: string lists of bundles and the current resource file.
// A bundle's resources live in Contents/Resources/Resources.plist, a
// dictionary whose "STR#" entry maps resource ids (decimal strings) to
// arrays of strings:
//   <dict><key>STR#</key><dict><key>128</key><array><string>first</string>...
// One current resource file per process, guarded by a lock.
#pragma once

#include "platform/cf/bundle.h"

extern "C" {

typedef SInt16 ResFileRefNum;
enum { resFNotFound = -193 };

// Opens the bundle's resource map and makes it the current file; -1 when the
// bundle has no readable Resources.plist. Opening an open map again returns
// the same number and counts one more close.
ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum);
// The current file; 0 when no bundle map is current.
ResFileRefNum CurResFile(void);
// Makes an open file (or 0) current; an unknown number changes nothing and
// sets ResError to resFNotFound.
void UseResFile(ResFileRefNum refNum);
OSErr ResError(void);
// The index-th string (from 1) of the current file's list strListID as a
// Pascal string; an empty string when the list or the index is missing.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

}  // extern "C"
