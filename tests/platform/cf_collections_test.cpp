/*
 * Tests number conversion and equality, the boolean constants, mutable data, and arrays and
 * dictionaries, checking retain counts as containers retain and release their values through their
 * callbacks. Counter records how many times custom callbacks are called, and the tests that use it
 * reset it first. Tests that rely on leak checking balance every extra retain themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cf_test_util.h"

namespace {

// -1234 widens to SInt32 exactly, but it lies outside SInt8's range of -128..127, so that read
// reports false.
TEST(CFNumber, StoresAndConvertsWithLossReported) {
  int16_t s16 = -1234;
  Owned<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt16Type, &s16));
  int32_t s32 = 0;
  EXPECT_TRUE(CFNumberGetValue(n, kCFNumberSInt32Type, &s32));
  EXPECT_EQ(s32, -1234);
  int8_t s8 = 0;
  EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt8Type, &s8)) << "out of range";
  EXPECT_FALSE(CFNumberIsFloatType(n));

  double d = 2.5;
  Owned<CFNumberRef> real(CFNumberCreate(nullptr, kCFNumberFloat64Type, &d));
  EXPECT_TRUE(CFNumberIsFloatType(real));
  int64_t s64 = 0;
  // The conversion still stores 2; the false result reports that the .5 was lost.
  EXPECT_FALSE(CFNumberGetValue(real, kCFNumberSInt64Type, &s64)) << "fraction dropped";
  EXPECT_EQ(s64, 2);
  float f = 0;
  EXPECT_TRUE(CFNumberGetValue(real, kCFNumberFloat32Type, &f));
  EXPECT_EQ(f, 2.5f);

  // 2^40 = 1099511627776 is above INT32_MAX (2147483647), so the narrowing read fails.
  int64_t big = int64_t(1) << 40;
  Owned<CFNumberRef> large(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
  EXPECT_FALSE(CFNumberGetValue(large, kCFNumberSInt32Type, &s32));

  // A type value outside the known number types gives no object.
  EXPECT_EQ(CFNumberCreate(nullptr, 99, &s16), nullptr);
}

TEST(CFNumber, EqualityAcrossIntegerAndReal) {
  int32_t i = 3;
  double d = 3.0, e = 3.5;
  Owned<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberSInt32Type, &i));
  Owned<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberFloat64Type, &d));
  Owned<CFNumberRef> c(CFNumberCreate(nullptr, kCFNumberFloat64Type, &e));
  // 3 and 3.0 compare equal and must hash alike; 3 against 3.5 orders as less.
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_EQ(CFHash(a), CFHash(b));
  EXPECT_FALSE(CFEqual(a, c));
  EXPECT_EQ(CFNumberCompare(a, c, nullptr), kCFCompareLessThan);
  EXPECT_FALSE(CFEqual(a, kCFBooleanTrue)) << "different types never compare equal";
}

TEST(CFBoolean, Constants) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  // Retaining and releasing a constant leaves it usable.
  CFRelease(CFRetain(kCFBooleanTrue));
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFData, GrowsAppendsAndReplaces) {
  Owned<CFMutableDataRef> data(CFDataCreateMutable(nullptr, 0));
  const UInt8 abc[] = {'a', 'b', 'c'};
  CFDataAppendBytes(data, abc, 3);
  // The source bytes live in the buffer being grown, yet the result must still read "abcabc".
  CFDataAppendBytes(data, CFDataGetBytePtr(data), 3);  // from its own bytes
  EXPECT_EQ(CFDataGetLength(data), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), 6), "abcabc");
  // The range 1..4 ("bcab") becomes the single byte 'a': "a"+"a"+"c" gives "aac", length 3.
  CFDataReplaceBytes(data, CFRangeMake(1, 4), abc, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), 3), "aac");
  // Growing from 3 to 5 fills the new bytes with zero.
  CFDataIncreaseLength(data, 2);
  EXPECT_EQ(CFDataGetLength(data), 5);
  EXPECT_EQ(CFDataGetBytePtr(data)[4], 0);
  // Range 0..99 goes past length 5, so the call changes nothing.
  CFDataDeleteBytes(data, CFRangeMake(0, 99));  // outside: nothing
  EXPECT_EQ(CFDataGetLength(data), 5);

  // Capacity 2: appending 3 bytes is refused whole, leaving length 0.
  Owned<CFMutableDataRef> capped(CFDataCreateMutable(nullptr, 2));
  CFDataAppendBytes(capped, abc, 3);
  EXPECT_EQ(CFDataGetLength(capped), 0) << "past the capacity: refused";

  Owned<CFDataRef> copy(CFDataCreateCopy(nullptr, data));
  EXPECT_TRUE(CFEqual(copy, data));
  EXPECT_EQ(CFHash(copy), CFHash(data));
}

// Counts the callbacks a container makes.
struct Counter {
  // Shared across every array using these callbacks, so each test that uses them resets the counts
  // first.
  static inline int retains = 0, releases = 0;
  static const void* retain(CFAllocatorRef, const void* v) { ++retains; return v; }
  static void release(CFAllocatorRef, const void*) { ++releases; }
};

TEST(CFArray, TypeCallbacksRetainAndRelease) {
  Owned<CFStringRef> s(makeString("value"));
  {
    // Each append retains: the caller's reference plus two gives 3.
    Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array, s);
    CFArrayAppendValue(array, s);
    EXPECT_EQ(CFGetRetainCount(s), 3);
    CFArrayRemoveValueAtIndex(array, 0);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    Owned<CFStringRef> equal(makeString("value"));
    // Matched by CFEqual on a distinct but equal string, within a range covering index 0 only.
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 1), equal), 0);
    // An index past the end yields null here.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 5), nullptr);
  }
  // Destroying the array released its remaining element.
  EXPECT_EQ(CFGetRetainCount(s), 1);
}

TEST(CFArray, CustomAndReleaseOnlyCallbacks) {
  Counter::retains = Counter::releases = 0;
  // The fields are version, retain, release, copyDescription and equal; with a null equal, values
  // are matched by pointer.
  CFArrayCallBacks counting = {0, Counter::retain, Counter::release, nullptr, nullptr};
  int a = 1, b = 2;
  {
    Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &counting));
    CFArrayAppendValue(array, &a);
    CFArraySetValueAtIndex(array, 0, &b);
    CFArrayInsertValueAtIndex(array, 0, &a);
    // Append retains a; set retains b and releases a; insert retains a: 3 retains, 1 release.
    EXPECT_EQ(Counter::retains, 3);
    EXPECT_EQ(Counter::releases, 1);
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 2), &b), 1);
  }
  // Destroying the array releases its two remaining values, for a total of 3.
  EXPECT_EQ(Counter::releases, 3);

  // Release-only: the array takes over the caller's reference.
  CFArrayCallBacks releaseOnly = {0, nullptr, [](CFAllocatorRef, const void* v) { CFRelease(v); },
                                  nullptr, nullptr};
  CFStringRef owned = makeString("taken");
  {
    Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &releaseOnly));
    CFArrayAppendValue(array, owned);
    EXPECT_EQ(CFGetRetainCount(owned), 1);
    Owned<CFArrayRef> copy(CFArrayCreateCopy(nullptr, array));
    EXPECT_EQ(CFArrayGetCount(copy), 1);
    // The copy has the same release-only callbacks, so this retain balances the second release.
    CFRetain(owned);  // the copy releases it too
  }
  // Leak checking shows the reference was dropped by both arrays.
}

TEST(CFArray, EqualityAndExchange) {
  const void* values[] = {CFSTR("a"), CFSTR("b")};
  Owned<CFArrayRef> x(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
  Owned<CFMutableArrayRef> y(CFArrayCreateMutableCopy(nullptr, 0, x));
  EXPECT_TRUE(CFEqual(x, y));
  CFArrayExchangeValuesAtIndices(y, 0, 1);
  EXPECT_FALSE(CFEqual(x, y));
  // Appending the array's own two values onto itself doubles its count to 4.
  CFArrayAppendArray(y, y, CFRangeMake(0, 2));
  EXPECT_EQ(CFArrayGetCount(y), 4);
}

TEST(CFDictionary, LooksUpByValueAndManagesReferences) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFStringRef> key(makeString("PCFILENAME"));
  Owned<CFStringRef> v1(makeString("one"));
  Owned<CFStringRef> v2(makeString("two"));
  CFDictionarySetValue(dict, key, v1);
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("PCFILENAME")), v1.get()) << "equal key finds it";
  // The key is already present, so v2 is neither stored nor retained.
  CFDictionaryAddValue(dict, CFSTR("PCFILENAME"), v2);  // present: Add does nothing
  EXPECT_EQ(CFDictionaryGetValue(dict, key), v1.get());
  CFDictionarySetValue(dict, CFSTR("PCFILENAME"), v2);
  // After replacement v1 is held only by its own Owned, while v2 is held by Owned and the
  // dictionary.
  EXPECT_EQ(CFGetRetainCount(v1), 1) << "replaced value released";
  EXPECT_EQ(CFGetRetainCount(v2), 2);
  // Replace leaves a missing key missing.
  CFDictionaryReplaceValue(dict, CFSTR("missing"), v1);
  EXPECT_EQ(CFDictionaryGetCount(dict), 1);
  EXPECT_TRUE(CFDictionaryContainsValue(dict, v2));

  Owned<CFDictionaryRef> copy(CFDictionaryCreateCopy(nullptr, dict));
  EXPECT_TRUE(CFEqual(copy, dict));
  CFDictionaryRemoveValue(dict, key);
  EXPECT_FALSE(CFEqual(copy, dict));
  // After removal from dict, only the local reference and the copy remain.
  EXPECT_EQ(CFGetRetainCount(key), 2) << "the copy still holds the key";
}

TEST(CFDictionary, CopyStringKeysAreCopied) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFMutableStringRef> key(CFStringCreateMutable(nullptr, 0));
  CFStringAppend(key, CFSTR("k"));
  CFDictionarySetValue(dict, key, kCFBooleanTrue);
  // The callbacks stored a copy of "k", so the entry stays under "k" and "k2" is not found.
  CFStringAppend(key, CFSTR("2"));  // changing the caller's key does not move the entry
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("k")), kCFBooleanTrue);
  EXPECT_EQ(CFDictionaryGetValue(dict, key), nullptr);
}

TEST(CFDictionary, NullCallbacksUsePointers) {
  static int k1, k2, v;
  const void* keys[] = {&k1, &k2, &k1};
  const void* values[] = {&v, &v, nullptr};
  // Null callbacks: keys compare by address and nothing is retained; &k1 appears twice, giving 2
  // entries.
  Owned<CFDictionaryRef> dict(CFDictionaryCreate(nullptr, keys, values, 3, nullptr, nullptr));
  EXPECT_EQ(CFDictionaryGetCount(dict), 2);
  // Preset to non-null, so a null result shows the lookup overwrote it.
  const void* found = &v;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict, &k1, &found));
  EXPECT_EQ(found, nullptr) << "the later duplicate wins";
  std::vector<const void*> ks(2), vs(2);
  CFDictionaryGetKeysAndValues(dict, ks.data(), vs.data());
  // Key order is not fixed, so either order passes.
  EXPECT_TRUE((ks[0] == &k1 && ks[1] == &k2) || (ks[0] == &k2 && ks[1] == &k1));
}

TEST(CFEqual, NullAndTypeIds) {
  EXPECT_FALSE(CFEqual(nullptr, CFSTR("a")));
  EXPECT_FALSE(CFEqual(CFSTR("a"), nullptr));
  EXPECT_EQ(CFGetTypeID(CFSTR("a")), CFStringGetTypeID());
  std::vector<CFTypeID> ids = {CFStringGetTypeID(), CFNumberGetTypeID(), CFBooleanGetTypeID(),
                               CFDataGetTypeID(), CFArrayGetTypeID(), CFDictionaryGetTypeID(),
                               CFRunLoopGetTypeID(), CFRunLoopSourceGetTypeID()};
  // Every pair of type IDs must differ.
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]);
}

}  // namespace
