#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/CError.h"
#include "base/CString.h"
#include "base/Conversions.h"

namespace {

TEST(CString, EmptyForms) {
  CString none;
  EXPECT_EQ(static_cast<const char*>(none), nullptr);
  EXPECT_TRUE(none.Empty());
  CString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(static_cast<const char*>(fromNull), nullptr);
  CString blank("");
  ASSERT_NE(static_cast<const char*>(blank), nullptr);
  EXPECT_TRUE(blank.Empty());
  EXPECT_EQ(blank.Size(), 0u);
  // A missing text counts as "" in comparisons.
  EXPECT_TRUE(none == blank);
  EXPECT_TRUE(none == "");
  EXPECT_TRUE(none == static_cast<const char*>(nullptr));
  EXPECT_FALSE(none == "x");
}

TEST(CString, CopyAssignAndSelfAssign) {
  CString a("alpha");
  CString b(a);
  EXPECT_NE(static_cast<const char*>(a), static_cast<const char*>(b)) << "a copy has its own buffer";
  EXPECT_TRUE(a == b);
  const char* before = a;
  a = a;
  a.SetBuffer(a);
  EXPECT_EQ(static_cast<const char*>(a), before);
  EXPECT_STREQ(a, "alpha");
  b = "beta!";
  EXPECT_EQ(b.Size(), 5u);
  b = static_cast<const char*>(nullptr);
  EXPECT_EQ(static_cast<const char*>(b), nullptr);
  EXPECT_EQ(b.Size(), 0u);
}

TEST(CString, TakesATextFromInsideItsOwnBuffer) {
  CString s("*OpenUI");
  s = static_cast<const char*>(s) + 1;
  EXPECT_STREQ(s, "OpenUI");
  EXPECT_EQ(s.Size(), 6u);
  s.SetBuffer(static_cast<const char*>(s) + 4);
  EXPECT_STREQ(s, "UI");
  EXPECT_EQ(s.Size(), 2u);
}

TEST(CString, ShortAndLongTextsCrossingEachOther) {
  // Short texts live in the string itself, long ones in a block of their
  // own; every change between the two keeps the text whole, also when the
  // new text is taken from the string's own.
  for (size_t length : {0u, 1u, 18u, 19u, 20u, 21u, 200u}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'k');
    CString s(text.c_str());
    EXPECT_EQ(std::string(s), text);
    EXPECT_EQ(s.Size(), length);
    CString copy(s);
    s.SetBuffer("other");
    EXPECT_EQ(std::string(copy), text) << "a copy holds its own text";
    copy + copy;
    EXPECT_EQ(std::string(copy), text + text);
    copy.SetBuffer(static_cast<const char*>(copy) + length);
    EXPECT_EQ(std::string(copy), text);
    copy.SetBuffer(static_cast<const char*>(copy), length / 2);
    EXPECT_EQ(std::string(copy), text.substr(0, length / 2));
  }
  CString withNul;
  withNul.SetBuffer("ab\0cd", 5);
  EXPECT_STREQ(withNul, "ab");
  EXPECT_EQ(withNul.Size(), 2u) << "the text ends at its first NUL";
}

TEST(CString, MoveTakesTheTextAndLeavesTheSourceWithoutBuffer) {
  // Inline and heap texts, moved into a new string and over an existing one
  // of either kind; the moved text must not point into the source.
  const char* const texts[] = {"", "short", "exactly nineteen ch", "a text well past the inline room"};
  for (const char* text : texts) {
    for (const char* over : texts) {
      SCOPED_TRACE(std::string(text) + " over " + over);
      CString source(text);
      CString built(std::move(source));
      EXPECT_STREQ(built, text);
      EXPECT_EQ(built.Size(), std::strlen(text));
      EXPECT_EQ(static_cast<const char*>(source), nullptr);
      EXPECT_EQ(source.Size(), 0u);
      CString target(over);
      target = std::move(built);
      EXPECT_STREQ(target, text);
      EXPECT_EQ(static_cast<const char*>(built), nullptr);
      built = "reused";  // the source stays usable
      EXPECT_STREQ(target, text);
      EXPECT_STREQ(built, "reused");
    }
  }
  CString none;
  CString moved(std::move(none));
  EXPECT_EQ(static_cast<const char*>(moved), nullptr);
}

TEST(CString, AppendInPlace) {
  CString s;
  CString& same = s + "";
  EXPECT_EQ(&same, &s);
  EXPECT_EQ(static_cast<const char*>(s), nullptr) << "empty + empty keeps no buffer";
  s + "abc";
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(s.Size(), 3u);
  (s + "de") + static_cast<const char*>(nullptr);
  EXPECT_STREQ(s, "abcde");
  s + s;  // its own text
  EXPECT_STREQ(s, "abcdeabcde");
  EXPECT_EQ(s.Size(), 10u);
}

TEST(CString, FromPlatformStringCountsCharacters) {
  // Three characters, six bytes in UTF-8.
  CFStringRef text = CFStringCreateWithCString(nullptr, "\xC3\xA9\xE2\x82\xAC\x61", kCFStringEncodingUTF8);
  CString s(text);
  CFRelease(text);
  EXPECT_STREQ(s, "\xC3\xA9\xE2\x82\xAC\x61");
  EXPECT_EQ(s.Size(), 3u);
  // Appending uses the byte length of the text, so nothing is cut off.
  s + "!";
  EXPECT_STREQ(s, "\xC3\xA9\xE2\x82\xAC\x61!");
  EXPECT_EQ(s.Size(), 7u);

  // Worst case: every character takes three bytes.
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
  CFStringRef many = CFStringCreateWithCString(nullptr, euros.c_str(), kCFStringEncodingUTF8);
  CString big(many);
  CFRelease(many);
  EXPECT_EQ(std::string(big), euros);

  CString none(static_cast<CFStringRef>(nullptr));
  EXPECT_EQ(static_cast<const char*>(none), nullptr);
}

TEST(CError, KeepsCodeTextAndFatality) {
  CError error(short(-43), CString("no PPD"), true);
  EXPECT_EQ(error.Code(), -43);
  EXPECT_TRUE(error.IsFatal());
  EXPECT_STREQ(error.Description(), "no PPD");
  error.Description("changed");
  EXPECT_STREQ(error.Description(), "changed");
}

TEST(Conversions, PascalStrings) {
  unsigned char p[256];
  std::string text(300, 'q');
  text[254] = 'z';
  ctoPStr(text.c_str(), p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[255], 'z');
  char c[256];
  EXPECT_EQ(std::string(ptoCStr(p, c)), text.substr(0, 255));
  ctoPStr("", p);
  EXPECT_EQ(p[0], 0);
  EXPECT_STREQ(ptoCStr(p, c), "");
}

TEST(Conversions, PascalStringInPlace) {
  char buffer[256] = "Letter";
  auto* p = reinterpret_cast<unsigned char*>(buffer);
  EXPECT_EQ(ctoPStr(buffer, p), p);
  EXPECT_EQ(p[0], 6);
  EXPECT_EQ(std::string(buffer + 1, 6), "Letter");
  EXPECT_STREQ(ptoCStr(p, buffer), "Letter");
}

TEST(Conversions, Numbers) {
  struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {-42, "-42"}, {7, "7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (auto& c : cases) {
    char out[12];
    EXPECT_STREQ(num2String(c.value, out), c.text);
  }
}

// A text is never lost for its encoding: what is no text in it reads as
// Mac Roman.
TEST(Conversions, StringsFallBackToMacRoman) {
  const struct {
    const char* bytes;
    CFStringEncoding encoding;
    const char* utf8;
  } cases[] = {
      {"Bac 1 \xc3\xa9pais", kCFStringEncodingUTF8, "Bac 1 \xc3\xa9pais"},  // valid: as it is
      {"Bac 1 \x8epais", kCFStringEncodingUTF8, "Bac 1 \xc3\xa9pais"},      // Mac Roman bytes
      {"\xff not UTF-8", kCFStringEncodingUTF8, "\xcb\x87 not UTF-8"},      // every byte is a character
      {"Bourrage \xd0 bac 2", kCFStringEncodingMacRoman, "Bourrage \xe2\x80\x93 bac 2"},
      {"", kCFStringEncodingUTF8, ""},
  };
  for (const auto& c : cases) {
    CFStringRef made = CreateStringWithFallback(c.bytes, CFIndex(std::strlen(c.bytes)), c.encoding);
    ASSERT_NE(made, nullptr) << c.bytes;
    char out[64] = "";
    EXPECT_TRUE(CFStringGetCString(made, out, sizeof out, kCFStringEncodingUTF8));
    EXPECT_STREQ(out, c.utf8);
    CFRelease(made);
  }
  EXPECT_EQ(CreateStringWithFallback(nullptr, 0, kCFStringEncodingUTF8), nullptr);
}

TEST(Conversions, ControlCharactersAreEscapedForTheTerminal) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"Tray 1 (A4)", "Tray 1 (A4)"},
      {"\x1b[2J\x1b]0;owned\a", "\\x1b[2J\\x1b]0;owned\\x07"},  // clear screen, set the title, bell
      {"over\rwritten\n", "over\\x0dwritten\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"csi \u009b31m", "csi \\u009b31m"},                                           // C1 control in UTF-8
      {"\xc3\xa9pais \xc2\xa0 \xe2\x80\x93", "\xc3\xa9pais \xc2\xa0 \xe2\x80\x93"},  // printable stays
      {"back\\x1b", "back\\\\x1b"},  // a backslash cannot fake an escape
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.text), c.escaped) << c.text;
  EXPECT_EQ(EscapeControlCharacters(std::string_view("nul\0end", 7)), "nul\\x00end");
}

}  // namespace
