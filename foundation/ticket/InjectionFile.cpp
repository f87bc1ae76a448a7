/*
 * Builds and decodes the injection file's flat array of alternating site numbers and fragment
 * data. AppendInjectionPair adds one pair and keeps the array's length even, even when an append
 * fails. CreateInjectionFileData turns the array into XML property-list bytes.
 * ReadInjectionFileData parses such bytes back, checking the shape and the caps before ReadPair
 * copies each pair into an entry.
 */
#include "ticket/InjectionFile.h"

#include <new>

#include "platform/cfowned.h"

namespace {

using Owned = CFOwned<>;

// A null reference counts as no match, so callers need not test for null before the type check.
bool Is(CFTypeRef ref, CFTypeID type) { return ref && CFGetTypeID(ref) == type; }

bool ReadPair(CFTypeRef siteValue, CFTypeRef bytesValue, InjectionEntry& entry) {
  if (!Is(siteValue, CFNumberGetTypeID()) || !Is(bytesValue, CFDataGetTypeID())) return false;
  auto number = static_cast<CFNumberRef>(siteValue);
  auto data = static_cast<CFDataRef>(bytesValue);
  SInt32 site = 0;
  // A float such as 20.0 is refused even though it would convert, and an integer beyond 32 bits
  // makes CFNumberGetValue fail.
  if (CFNumberIsFloatType(number) || !CFNumberGetValue(number, kCFNumberSInt32Type, &site))
    return false;
  CFIndex length = CFDataGetLength(data);
  // The cap is checked before copying, so an oversized fragment is never copied into the entry.
  if (length > kInjectMaxFragmentBytes) return false;
  entry.site = site;
  const UInt8* bytes = CFDataGetBytePtr(data);
  entry.bytes.assign(bytes, bytes + length);
  return true;
}

}  // namespace

bool AppendInjectionPair(CFMutableArrayRef pairs, PostScriptInjectionSite site,
                         const UInt8* bytes, CFIndex length) {
  // Both objects are made before pairs is checked, so Owned releases them on every return path.
  Owned number{CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &site)};
  Owned data{CFDataCreate(kCFAllocatorDefault, bytes, length)};
  if (!pairs || !number.ref || !data.ref) return false;
  CFIndex before = CFArrayGetCount(pairs);
  CFArrayAppendValue(pairs, number.ref);
  CFArrayAppendValue(pairs, data.ref);
  // Anything partly appended is trimmed back so the array stays even: with before 4 and only one
  // append taken, the count is 5 and index 4 is removed.
  if (CFArrayGetCount(pairs) == before + 2) return true;
  while (CFArrayGetCount(pairs) > before) CFArrayRemoveValueAtIndex(pairs, before);
  return false;
}

CFDataRef CreateInjectionFileData(CFArrayRef pairs) {
  if (!pairs) return nullptr;
  return CFPropertyListCreateData(kCFAllocatorDefault, pairs, kCFPropertyListXMLFormat_v1_0, 0,
                                  nullptr);
}

bool ReadInjectionFileData(CFDataRef fileData, std::vector<InjectionEntry>& entries) {
  entries.clear();
  if (!Is(fileData, CFDataGetTypeID())) return false;
  Owned root{CFPropertyListCreateWithData(kCFAllocatorDefault, fileData,
                                          kCFPropertyListImmutable, nullptr, nullptr)};
  if (!Is(root.ref, CFArrayGetTypeID())) return false;
  auto pairs = static_cast<CFArrayRef>(root.ref);
  CFIndex count = CFArrayGetCount(pairs);
  // An odd count would leave a site without bytes, and 2 × 65537 elements would exceed the
  // fragment cap.
  if (count % 2 != 0 || count / 2 > kInjectMaxFragments) return false;
  try {
    // The resize can throw bad_alloc, which is caught below so the function returns false with
    // entries empty.
    entries.resize(size_t(count / 2));
    for (CFIndex i = 0; i < count; i += 2) {
      // Element i is the site and i+1 its bytes, filled into entries[i/2] in place; the first bad
      // pair empties every entry.
      if (!ReadPair(CFArrayGetValueAtIndex(pairs, i), CFArrayGetValueAtIndex(pairs, i + 1),
                    entries[size_t(i / 2)])) {
        entries.clear();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    entries.clear();
    return false;
  }
  return true;
}
