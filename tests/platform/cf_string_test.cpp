/*
 * Checks CFString conversions between bytes and UTF-16 text, using a parameterised suite over the
 * kEncodingCases table for round trips, buffer limits and size bounds. The other tests cover
 * rejected input, lossy and partial byte output, Pascal strings, comparison and search, in-place
 * edits, constant strings and encoding queries. Strings are built and read back as UTF-8 through
 * makeString and utf8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "cf_test_util.h"

namespace {

// Pairs encoded bytes with the UTF-16 units they must decode to; chars counts units, so for
// UTF8Astral five bytes give a length of 3, because the emoji takes two units.
struct EncodingCase {
  const char* name;
  CFStringEncoding encoding;
  std::string bytes;
  std::u16string chars;
};

const EncodingCase kEncodingCases[] = {
    {"MacRomanHighByte", kCFStringEncodingMacRoman, "caf\x8E \xA5", u"caf\u00E9 \u2022"},
    {"Latin1", kCFStringEncodingISOLatin1, "\xE9t\xE9", u"\u00E9t\u00E9"},
    {"Latin2", kCFStringEncodingISOLatin2, "\xB1\xE6", u"\u0105\u0107"},
    {"Latin5", kCFStringEncodingISOLatin5, "\xFD\xF0", u"\u0131\u011F"},
    {"WindowsLatin1Euro", kCFStringEncodingWindowsLatin1, "\x80 5", u"\u20AC 5"},
    {"ShiftJIS", kCFStringEncodingShiftJIS, "\x93\xFA\x96\x7B\x8C\xEA", u"\u65E5\u672C\u8A9E"},
    {"UTF8Astral", kCFStringEncodingUTF8, "a\xF0\x9F\x98\x80", u"a\U0001F600"},
    {"ASCII", kCFStringEncodingASCII, "plain", u"plain"},
};

// Lets gtest show a failing case by its name rather than by dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingRoundTrip, DecodesToUnicodeAndEncodesBack) {
  const EncodingCase& c = GetParam();
  Owned<CFStringRef> s(CFStringCreateWithCString(nullptr, c.bytes.c_str(), c.encoding));
  ASSERT_NE(s.get(), nullptr);
  ASSERT_EQ(CFStringGetLength(s), CFIndex(c.chars.size()));
  for (size_t i = 0; i < c.chars.size(); ++i)
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, CFIndex(i)), c.chars[i]) << i;

  // Room for the longest case in the table, six bytes, plus its NUL.
  char buffer[64];
  ASSERT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, c.encoding));
  EXPECT_EQ(std::string(buffer), c.bytes);

  // Exactly text + NUL fits; one byte less does not, and leaves an empty text.
  CFIndex exact = CFIndex(c.bytes.size() + 1);
  EXPECT_TRUE(CFStringGetCString(s, buffer, exact, c.encoding));
  // Filling with 'x' makes the next two checks meaningful: a NUL at index 0 shows the failed call
  // cleared the text, and an 'x' at index exact-1, the first byte outside the smaller buffer,
  // shows nothing was written there.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(CFStringGetCString(s, buffer, exact - 1, c.encoding));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[exact - 1], 'x') << "wrote past the buffer";

  // The estimate only has to be an upper bound; for UTF8Astral it is 3 units × 3 bytes = 9, which
  // is at least the 5 bytes used.
  EXPECT_GE(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), c.encoding),
            CFIndex(c.bytes.size()));
}

// The case name becomes the test's suffix, so names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Encodings, EncodingRoundTrip, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CFString, InvalidBytesGiveNull) {
  struct {
    const char* bytes;
    CFStringEncoding encoding;
  } cases[] = {
      {"\xC3\x28", kCFStringEncodingUTF8},          // broken sequence
      {"\xC0\xAF", kCFStringEncodingUTF8},          // overlong
      {"\xED\xA0\x80", kCFStringEncodingUTF8},      // encoded surrogate
      {"ab\x93", kCFStringEncodingShiftJIS},        // cut double-byte character
      {"\x80", kCFStringEncodingASCII},
  };
  for (auto& c : cases)
    EXPECT_EQ(CFStringCreateWithCString(nullptr, c.bytes, c.encoding), nullptr) << c.bytes;
  EXPECT_EQ(CFStringCreateWithCString(nullptr, "abc", 0x7777), nullptr) << "unknown encoding";
}

TEST(CFString, UnrepresentableCharacterFailsConversion) {
  Owned<CFStringRef> s(makeString("price \xE2\x82\xAC"));  // euro sign
  char buffer[32] = "junk";
  EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingISOLatin1));
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingWindowsLatin1));
  EXPECT_STREQ(buffer, "price \x80");

  // GetBytes replaces with the loss byte, or stops without one.
  UInt8 bytes[32];
  CFIndex used = 0;
  // The loss byte stands in for the euro, so all 7 characters convert; the return counts
  // characters and used counts bytes.
  CFIndex n = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), kCFStringEncodingASCII,
                               '?', false, bytes, sizeof bytes, &used);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(used)), "price ?");
  // With a zero loss byte, the conversion stops before the euro: 6 characters and 6 bytes.
  n = CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), kCFStringEncodingASCII, 0, false,
                       bytes, sizeof bytes, &used);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(used, 6);
}

TEST(CFString, GetBytesKeepsWholeCharactersWithinTheBuffer) {
  Owned<CFStringRef> s(makeString("a\xC3\xA9\xF0\x9F\x98\x80"));  // a, e-acute, emoji
  UInt8 bytes[8];
  CFIndex used = 0;
  // 4 bytes hold "a" and the 2-byte e-acute but not the 4-byte emoji.
  EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 4), kCFStringEncodingUTF8, 0, false, bytes, 4, &used), 2);
  EXPECT_EQ(used, 3);
  // Measuring without a buffer.
  EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 4), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 4);
  EXPECT_EQ(used, 7);
}

TEST(CFString, PascalStrings) {
  const unsigned char p[] = "\x05Hello";
  Owned<CFStringRef> s(CFStringCreateWithPascalString(nullptr, p, kCFStringEncodingMacRoman));
  EXPECT_EQ(utf8(s), "Hello");
  Str255 out;
  ASSERT_TRUE(CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingMacRoman));
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(std::memcmp(out + 1, "Hello", 5), 0);
  // Five bytes cannot hold the length byte plus five characters, which need six.
  EXPECT_FALSE(CFStringGetPascalString(s, out, 5, kCFStringEncodingMacRoman));

  // 256 characters are one more than a length byte can count.
  std::string longText(256, 'x');
  Owned<CFStringRef> tooLong(makeString(longText.c_str()));
  EXPECT_FALSE(CFStringGetPascalString(tooLong, out, sizeof out, kCFStringEncodingMacRoman));
  EXPECT_EQ(out[0], 0);
}

TEST(CFString, FastPathPointersMayBeNull) {
  Owned<CFStringRef> s(makeString("abc"));
  // Both fast paths may give null, so callers must be ready to copy the text instead.
  EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), nullptr);
  EXPECT_EQ(CFStringGetCharactersPtr(s), nullptr);
}

TEST(CFString, CompareAndFind) {
  Owned<CFStringRef> a(makeString("Stra\xC3\x9F" "e \xC3\x89T\xC3\x89"));  // "Straße ÉTÉ"
  Owned<CFStringRef> b(makeString("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9"));
  EXPECT_NE(CFStringCompare(a, b, 0), kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompare(a, b, kCFCompareCaseInsensitive), kCFCompareEqualTo);
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
  // A string that is a prefix of another sorts before it.
  EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ab"), 0), kCFCompareGreaterThan);

  Owned<CFStringRef> text(makeString("one two one"));
  CFRange r = CFStringFind(text, CFSTR("one"), 0);
  EXPECT_EQ(r.location, 0);
  EXPECT_EQ(r.length, 3);
  // A backwards search finds the last match, at index 8 of "one two one".
  EXPECT_EQ(CFStringFind(text, CFSTR("one"), kCFCompareBackwards).location, 8);
  EXPECT_EQ(CFStringFind(text, CFSTR("TWO"), kCFCompareCaseInsensitive).location, 4);
  // Anchored means the match must start at index 0.
  EXPECT_EQ(CFStringFind(text, CFSTR("two"), kCFCompareAnchored).location, kCFNotFound);
  EXPECT_EQ(CFStringFind(text, CFSTR("three"), 0).location, kCFNotFound);
  EXPECT_TRUE(CFStringHasPrefix(text, CFSTR("one ")));
  EXPECT_TRUE(CFStringHasSuffix(text, CFSTR(" one")));
  // Leading spaces are skipped and reading stops at the first non-digit.
  EXPECT_EQ(CFStringGetIntValue(CFSTR("  -42x")), -42);
}

TEST(CFString, MutableEdits) {
  Owned<CFMutableStringRef> m(CFStringCreateMutable(nullptr, 0));
  CFStringAppendCString(m, "caf\x8E", kCFStringEncodingMacRoman);
  CFStringAppend(m, CFSTR("!"));
  EXPECT_EQ(utf8(m), "caf\xC3\xA9!");
  // Doubles the text: the five units "café!" become ten.
  CFStringAppend(m, m);  // appending to itself
  EXPECT_EQ(utf8(m), "caf\xC3\xA9!caf\xC3\xA9!");
  CFStringAppendCString(m, "\xC3", kCFStringEncodingUTF8);  // invalid: appends nothing
  EXPECT_EQ(CFStringGetLength(m), 10);
  // Removes the second copy, units 5 to 9.
  CFStringDelete(m, CFRangeMake(5, 5));
  CFStringInsert(m, 0, CFSTR(">"));
  EXPECT_EQ(utf8(m), ">caf\xC3\xA9!");
  // The range starts at 3 but reaches far past the length of 6, so nothing is deleted.
  CFStringDelete(m, CFRangeMake(3, 100));  // outside: nothing
  EXPECT_EQ(CFStringGetLength(m), 6);

  Owned<CFMutableStringRef> copy(CFStringCreateMutableCopy(nullptr, 0, m));
  CFStringAppend(copy, CFSTR("x"));
  EXPECT_EQ(CFStringGetLength(m), 6) << "a mutable copy is independent";
}

TEST(CFString, ConstantStringsAreSharedAndImmortal) {
  CFStringRef a = CFSTR("shared key");
  // The same literal gives the same object each time, and the two releases below leave it usable.
  EXPECT_EQ(a, CFSTR("shared key"));
  CFRelease(a);
  CFRelease(a);
  EXPECT_EQ(utf8(a), "shared key");
  // Edits to a constant are refused rather than changing every user's text.
  CFStringAppend(const_cast<CFMutableStringRef>(a), CFSTR("!"));
  EXPECT_EQ(utf8(CFSTR("shared key")), "shared key");

  Owned<CFStringRef> made(makeString("shared key"));
  EXPECT_TRUE(CFEqual(a, made));
  // Equal strings must hash alike whether they are constant or built, so either one finds the same
  // entry when used as a key.
  EXPECT_EQ(CFHash(a), CFHash(made));
}

TEST(CFString, Encodings) {
  EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingUTF8);
  EXPECT_EQ(GetApplicationTextEncoding(), kCFStringEncodingUTF8);
  // UTF-8 is sized at three bytes per UTF-16 unit, MacRoman at one.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
  EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8), kCFStringEncodingUTF8);
  EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingISOLatin1),
            kCFStringEncodingMacRoman);
  EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingShiftJIS),
            kCFStringEncodingMacJapanese);
  EXPECT_TRUE(CFStringIsEncodingAvailable(kCFStringEncodingShiftJIS));
  EXPECT_FALSE(CFStringIsEncodingAvailable(0x7777));
}

}  // namespace
