// The injection file: how a plug-in hands PostScript fragments to the print
// pipeline. An XML property list (format 1.0) whose root is an array of
// 2 x count elements: site (integer), fragment bytes (data), site, bytes, ...,
// in the order the fragments were added. Its POSIX path goes into the
// print-settings ticket under "VEK.PSData." + the plug-in's bundle identifier.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/corefoundation.h"

// Where and how the print pipeline uses a fragment.
typedef int32_t PostScriptInjectionSite;
enum : PostScriptInjectionSite {
  kInjectSiteSuppressFeature = -9,  // a PPD main keyword whose own feature code is left out
  kInjectSiteJobNote = 20,          // the PostScript of a job-note control
  kInjectSiteJobComment = 30,       // one comment line of a special job note
  kInjectSiteFeature = 81,          // the PostScript of one colour option
};

// The file holds at most this many fragments, each at most this many bytes;
// a reader refuses more.
constexpr CFIndex kInjectMaxFragments = 65536;
constexpr CFIndex kInjectMaxFragmentBytes = 16 * 1024 * 1024;

// Appends one (site, bytes) pair to the array of a file being built; false
// when memory runs out (nothing appended).
bool AppendInjectionPair(CFMutableArrayRef pairs, PostScriptInjectionSite site,
                         const UInt8* bytes, CFIndex length);

// The file's bytes for the array of pairs; a new object the caller releases,
// or null when it cannot be made.
CFDataRef CreateInjectionFileData(CFArrayRef pairs);

struct InjectionEntry {
  PostScriptInjectionSite site;
  std::vector<UInt8> bytes;
};

// Decodes a file's bytes into entries; false (entries emptied) when they are
// not exactly such a property list: a root that is no array, an odd count, a
// site that is no 32-bit integer, a fragment that is no data, or more or
// longer fragments than the caps.
bool ReadInjectionFileData(CFDataRef fileData, std::vector<InjectionEntry>& entries);
