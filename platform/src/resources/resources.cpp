// Resource maps of bundles, read whole from Contents/Resources/Resources.plist
// when they are opened.
#include <map>
#include <mutex>
#include <cstring>
#include <string>

#include "cf/bundle_object.h"
#include "cf/url_object.h"
#include "core/runtime.h"
#include "platform/corefoundation.h"
#include "platform/resources.h"

namespace {

// One entry per bundle opened; opens counts the opens not yet closed, and the entry with its
// retained bundle and lists goes when it drops to zero.
struct ResourceMap {
  CFBundleRef bundle;
  CFDictionaryRef lists;  // "STR#" entry; owned
  int opens;
};

struct ResourceFiles {
  std::mutex mutex;
  std::map<ResFileRefNum, ResourceMap> open;  // guarded by mutex
  ResFileRefNum current = 0;                 // guarded by mutex
  // Reference numbers start at 2 and only rise, so a closed number is never handed out again;
  // current is 0 when no map is in use.
  ResFileRefNum next = 2;                    // guarded by mutex
  OSErr error = noErr;                       // guarded by mutex
};

ResourceFiles& files() {
  static auto* state = new ResourceFiles;  // reachable for life
  return *state;
}

// The caller owns the dictionary returned (+1). Null when the plist cannot be read or is not a
// dictionary, or when "STR#" is present but not a dictionary. An empty dictionary when "STR#" is
// absent, so a bundle without string lists still opens.
CFDictionaryRef readLists(CFBundleRef bundle) {
  CFDataRef data = nullptr;
  if (cf::url::readFile(cf::bundle::path(bundle) + "/Contents/Resources/Resources.plist", &data) != 0)
    return nullptr;
  cf::Holder<CFPropertyListRef> plist(
      CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
  CFRelease(data);
  if (CFGetTypeID(plist.get()) != CFDictionaryGetTypeID()) return nullptr;
  CFTypeRef lists = CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist.get()), CFSTR("STR#"));
  if (!lists) return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                        &kCFTypeDictionaryValueCallBacks);
  if (CFGetTypeID(lists) != CFDictionaryGetTypeID()) return nullptr;
  // The value belongs to the plist, which the holder releases on return, so it is retained to
  // outlive it.
  return static_cast<CFDictionaryRef>(CFRetain(lists));
}

}  // namespace

extern "C" {

// Opening a bundle already open returns its number with one more open, and makes that map current
// again.
ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle) {
  if (!bundle) return -1;
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (auto& [number, map] : state.open) {
    if (map.bundle == bundle) {
      ++map.opens;
      state.current = number;
      return number;
    }
  }
  CFDictionaryRef lists = readLists(bundle);
  // Numbers stop before INT16_MAX; both this and an unreadable plist fail as resFNotFound.
  if (!lists || state.next == INT16_MAX) {
    if (lists) CFRelease(lists);
    state.error = resFNotFound;
    return -1;
  }
  ResFileRefNum number = state.next++;
  state.open[number] = ResourceMap{bundle, lists, 1};
  // Retained so the bundle lives until its last close, whatever the caller does with its own
  // reference.
  CFRetain(bundle);
  state.current = number;
  state.error = noErr;
  return number;
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum) {
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.open.find(refNum);
  // The number must belong to the same bundle; each close undoes one open.
  if (found == state.open.end() || found->second.bundle != bundle) {
    state.error = resFNotFound;
    return;
  }
  if (--found->second.opens > 0) return;
  CFRelease(found->second.lists);
  CFRelease(found->second.bundle);
  state.open.erase(found);
  // The highest number still open is the one opened last: with 2, 3 and 4 open, closing current 4
  // makes 3 current.
  if (state.current == refNum) state.current = state.open.empty() ? 0 : state.open.rbegin()->first;
}

ResFileRefNum CurResFile(void) {
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.current;
}

void UseResFile(ResFileRefNum refNum) {
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  // 0 selects no map, after which GetIndString yields empty strings.
  if (refNum != 0 && !state.open.count(refNum)) {
    state.error = resFNotFound;
    return;
  }
  state.current = refNum;
  state.error = noErr;
}

OSErr ResError(void) {
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.error;
}

// Lists are keyed by the decimal ID (128 is "128"), and index is 1-based (1 reads element 0); any
// miss leaves an empty Pascal string.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
  if (!theString) return;
  theString[0] = 0;
  ResourceFiles& state = files();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.open.find(state.current);
  if (found == state.open.end() || index < 1) return;
  std::string id = std::to_string(strListID);
  cf::Holder<CFStringRef> key(CFStringCreateWithCString(nullptr, id.c_str(), kCFStringEncodingASCII));
  CFTypeRef list = CFDictionaryGetValue(found->second.lists, key.get());
  if (CFGetTypeID(list) != CFArrayGetTypeID()) return;
  CFTypeRef item = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), index - 1);
  if (CFGetTypeID(item) != CFStringGetTypeID()) return;
  // Resource strings are Mac OS Roman on the original; here they are in the
  // application's encoding, cut to what a Pascal string holds.
  UInt8 bytes[255];
  CFIndex used = 0;
  auto text = static_cast<CFStringRef>(item);
  // At most 255 bytes are written, so used always fits the length byte.
  CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingUTF8, '?', false,
                   bytes, sizeof bytes, &used);
  theString[0] = UInt8(used);
  std::memcpy(theString + 1, bytes, size_t(used));
}

}  // extern "C"
