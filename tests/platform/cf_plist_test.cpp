#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cf_test_util.h"

namespace {

CFDataRef dataOf(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

std::string textOf(CFDataRef data) {
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

CFPropertyListRef parse(const std::string& xml, std::string* error = nullptr) {
  Owned<CFDataRef> data(dataOf(xml));
  CFErrorRef err = nullptr;
  CFPropertyListFormat format = 0;
  CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, &format, &err);
  if (plist) {
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
  }
  EXPECT_EQ(plist == nullptr, err != nullptr) << "an error comes with every null";
  if (err) {
    Owned<CFStringRef> text(CFErrorCopyDescription(err));
    if (error) *error = utf8(text);
    EXPECT_EQ(CFErrorGetCode(err), kCFPropertyListReadCorruptError);
    CFRelease(err);
  }
  return plist;
}

// Every type, nested, in the published layout.
const char kGolden[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>array</key>\n"
    "\t<array>\n"
    "\t\t<true/>\n"
    "\t\t<false/>\n"
    "\t\t<array/>\n"
    "\t\t<dict/>\n"
    "\t</array>\n"
    "\t<key>data</key>\n"
    "\t<data>\n"
    "\tAAEC/w==\n"
    "\t</data>\n"
    "\t<key>date</key>\n"
    "\t<date>2009-02-13T23:31:30Z</date>\n"
    "\t<key>integer</key>\n"
    "\t<integer>-9007199254740993</integer>\n"
    "\t<key>real</key>\n"
    "\t<real>0.10000000000000001</real>\n"
    "\t<key>string</key>\n"
    "\t<string>&lt;caf\xC3\xA9 &amp; \"\xE6\x97\xA5\"&gt;</string>\n"
    "</dict>\n"
    "</plist>\n";

TEST(PropertyList, RoundTripOfEveryType) {
  CFPropertyListRef plist = parse(kGolden);
  ASSERT_NE(plist, nullptr);
  Owned<CFDictionaryRef> dict(static_cast<CFDictionaryRef>(plist));
  ASSERT_EQ(CFGetTypeID(dict), CFDictionaryGetTypeID());
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFDictionaryGetValue(dict, CFSTR("string")))),
            "<caf\xC3\xA9 & \"\xE6\x97\xA5\">");
  int64_t integer = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("integer"))),
                   kCFNumberSInt64Type, &integer);
  EXPECT_EQ(integer, -9007199254740993LL);
  auto data = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("data")));
  EXPECT_EQ(textOf(data), std::string("\x00\x01\x02\xFF", 4));
  auto date = static_cast<CFDateRef>(CFDictionaryGetValue(dict, CFSTR("date")));
  EXPECT_EQ(CFDateGetAbsoluteTime(date), 1234567890.0 - kCFAbsoluteTimeIntervalSince1970);

  Owned<CFDataRef> written(CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  ASSERT_NE(written.get(), nullptr);
  EXPECT_EQ(textOf(written), kGolden);
  EXPECT_TRUE(CFPropertyListIsValid(dict, kCFPropertyListXMLFormat_v1_0));
}

// What the writer puts between <plist version="1.0"> and </plist>.
std::string writtenBody(CFPropertyListRef plist) {
  Owned<CFDataRef> xml(CFPropertyListCreateData(nullptr, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  if (!xml.get()) return "<null>";
  std::string text = textOf(xml);
  const std::string head = "<plist version=\"1.0\">\n", tail = "</plist>\n";
  size_t from = text.find(head);
  if (from == std::string::npos || text.size() < from + head.size() + tail.size()) return "<bad>";
  return text.substr(from + head.size(), text.size() - from - head.size() - tail.size());
}

TEST(PropertyList, DataIsWrappedOnLinesOfItsOwnAsThePlatformWritesIt) {
  UInt8 bytes[100];
  for (int i = 0; i < 100; ++i) bytes[i] = UInt8(i);
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  Owned<CFDataRef> none(CFDataCreate(nullptr, nullptr, 0));

  // At the root: lines of 76 characters.
  EXPECT_EQ(writtenBody(data),
            "<data>\n"
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\n"
            "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==\n"
            "</data>\n");
  EXPECT_EQ(writtenBody(none), "<data>\n</data>\n");

  // One level in: each tab counts 8 columns against the line.
  const void* items[] = {data.get(), none.get()};
  Owned<CFArrayRef> array(CFArrayCreate(nullptr, items, 2, &kCFTypeArrayCallBacks));
  EXPECT_EQ(writtenBody(array),
            "<array>\n"
            "\t<data>\n"
            "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
            "\tMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==\n"
            "\t</data>\n"
            "\t<data>\n"
            "\t</data>\n"
            "</array>\n");

  // Nine levels in: the text is indented by at most eight tabs, 12 columns wide.
  CFTypeRef nested = CFDataCreate(nullptr, bytes, 20);
  for (int level = 0; level < 9; ++level) {
    CFArrayRef outer = CFArrayCreate(nullptr, &nested, 1, &kCFTypeArrayCallBacks);
    CFRelease(nested);
    nested = outer;
  }
  Owned<CFTypeRef> deep(nested);
  std::string expected;
  for (int level = 0; level < 9; ++level) expected += std::string(size_t(level), '\t') + "<array>\n";
  expected += "\t\t\t\t\t\t\t\t\t<data>\n"
              "\t\t\t\t\t\t\t\tAAECAwQFBgcI\n"
              "\t\t\t\t\t\t\t\tCQoLDA0ODxAR\n"
              "\t\t\t\t\t\t\t\tEhM=\n"
              "\t\t\t\t\t\t\t\t\t</data>\n";
  for (int level = 8; level >= 0; --level) expected += std::string(size_t(level), '\t') + "</array>\n";
  EXPECT_EQ(writtenBody(deep), expected);

  Owned<CFDataRef> back(static_cast<CFDataRef>(parse("<plist>" + writtenBody(data) + "</plist>")));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_TRUE(CFEqual(back, data));
}

// Base64 written the plain way, a character at a time.
std::string ReferenceBase64(const std::string& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = uint32_t(UInt8(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(UInt8(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= UInt8(bytes[i + 2]);
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

TEST(PropertyList, DataOfEveryLengthIsWrittenAndReadBackExactly) {
  for (size_t length = 0; length < 200; ++length) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = char(i * 37 + length);
    Owned<CFDataRef> data(dataOf(bytes));
    const std::string text = ReferenceBase64(bytes);
    std::string expected = "<data>\n";
    for (size_t at = 0; at < text.size(); at += 76) expected += text.substr(at, 76) + "\n";
    expected += "</data>\n";
    ASSERT_EQ(writtenBody(data), expected);
    Owned<CFDataRef> back(static_cast<CFDataRef>(parse("<plist>" + expected + "</plist>")));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(textOf(back), bytes);
  }
}

TEST(PropertyList, LargeDataIsWrittenInLinesAtAnyDepthAndReadBack) {
  // Large enough to be written and read in many pieces; nested so that the
  // lines are indented and narrower, and the closing tags indented.
  for (size_t length : {size_t(2995), size_t(40000), size_t(200001)}) {
    for (int depth : {0, 1, 9}) {
      SCOPED_TRACE(std::to_string(length) + " bytes at depth " + std::to_string(depth));
      std::string bytes(length, '\0');
      for (size_t i = 0; i < length; ++i) bytes[i] = char(i * 131 + i / 7);
      CFTypeRef nested = dataOf(bytes);
      for (int level = 0; level < depth; ++level) {
        CFArrayRef outer = CFArrayCreate(nullptr, &nested, 1, &kCFTypeArrayCallBacks);
        CFRelease(nested);
        nested = outer;
      }
      Owned<CFTypeRef> plist(nested);
      const size_t indent = size_t(std::min(depth, 8));
      const size_t width = 76 - 8 * indent;
      const std::string text = ReferenceBase64(bytes);
      std::string expected;
      for (int level = 0; level < depth; ++level) expected += std::string(size_t(level), '\t') + "<array>\n";
      expected += std::string(size_t(depth), '\t') + "<data>\n";
      for (size_t at = 0; at < text.size(); at += width) {
        expected += std::string(indent, '\t') + text.substr(at, width) + "\n";
      }
      expected += std::string(size_t(depth), '\t') + "</data>\n";
      for (int level = depth - 1; level >= 0; --level) expected += std::string(size_t(level), '\t') + "</array>\n";
      const std::string written = writtenBody(plist);
      ASSERT_EQ(written, expected);
      Owned<CFTypeRef> back(parse("<plist>" + written + "</plist>"));
      ASSERT_NE(back.get(), nullptr);
      CFTypeRef inner = back.get();
      for (int level = 0; level < depth; ++level) inner = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(inner), 0);
      EXPECT_EQ(textOf(static_cast<CFDataRef>(inner)), bytes);
    }
  }
}

TEST(PropertyList, DataReadsWhateverWhiteSpaceStandsInIt) {
  const struct {
    const char* text;
    const char* bytes;  // null: not base64
  } kCases[] = {
      {"aGVsbG8=", "hello"},
      {" a G\tV s\r\nb G 8 = ", "hello"},
      {"aGVsbA==", "hell"},
      {"aGVsbA= =", "hell"},
      {"aGVsbA", "hell"},
      {"aGVsbA=", nullptr},
      {"aGVsb", nullptr},
      {"aGVs=bA==", nullptr},
      {"aGVsbA==aGVs", nullptr},
      {"aGV-bA==", nullptr},
      {"", ""},
      // Longer texts, read several groups at a time: white space, padding
      // and a stray character where a group of them would be.
      {"aGVsbG8gd29ybGQh", "hello world!"},
      {"aGVsbG8gd29ybGQ=", "hello world"},
      {"aGVsbG8gd29ybA==", "hello worl"},
      {"aGVsbG8g\nd29y bGQh\n", "hello world!"},
      {"aGVsbG8gd2 9ybGQh", "hello world!"},
      {"aGVsbG8gd29ybGQhaGVsbG8gd29ybGQh", "hello world!hello world!"},
      {"aGVsbG8gd29ybGQhaGVsbG8gd29ybGQ", "hello world!hello world"},
      {"aGVsbG8gd29ybGQ=aGVsbG8gd29ybGQh", nullptr},
      {"aGVsbG8gd29y*GQhaGVsbG8gd29ybGQh", nullptr},
      {"aGVsbG8gd29ybGQhaGVsbG8gd29ybGQh=", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Owned<CFDataRef> back(static_cast<CFDataRef>(parse(std::string("<plist><data>") + c.text + "</data></plist>")));
    if (!c.bytes) {
      EXPECT_EQ(back.get(), nullptr);
      continue;
    }
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(textOf(back), c.bytes);
  }
  // Text split by a comment comes in pieces; they are read as one.
  Owned<CFDataRef> pieces(static_cast<CFDataRef>(parse("<plist><data>aGVs<!-- x -->bG8=</data></plist>")));
  ASSERT_NE(pieces.get(), nullptr);
  EXPECT_EQ(textOf(pieces), "hello");
}

TEST(PropertyList, TextsAndNumbersAreWrittenAsThePlatformWritesThem) {
  // Only &, < and > are escaped; a carriage return goes as a reference so
  // that it reads back as itself.
  Owned<CFStringRef> text(makeString("say \"it's\" & <go>\ttab\r"));
  EXPECT_EQ(writtenBody(text), "<string>say \"it's\" &amp; &lt;go&gt;\ttab&#13;</string>\n");
  Owned<CFStringRef> back(static_cast<CFStringRef>(parse("<plist>" + writtenBody(text) + "</plist>")));
  EXPECT_TRUE(CFEqual(back, text)) << utf8(back);
  Owned<CFStringRef> empty(makeString(""));
  EXPECT_EQ(writtenBody(empty), "<string></string>\n");

  // Reals with 17 significant digits, zero as 0.0.
  const std::pair<double, const char*> reals[] = {
      {0.1, "0.10000000000000001"}, {0.0, "0.0"},     {-0.0, "0.0"},
      {1.0, "1"},                   {-2.5, "-2.5"},   {100000.0, "100000"},
      {1e300, "1.0000000000000001e+300"}, {double(INFINITY), "+infinity"},
      {-double(INFINITY), "-infinity"},   {double(NAN), "nan"},
  };
  for (const auto& [value, written] : reals) {
    Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
    EXPECT_EQ(writtenBody(number), std::string("<real>") + written + "</real>\n");
  }
  int64_t big = INT64_MIN;
  Owned<CFNumberRef> integer(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
  EXPECT_EQ(writtenBody(integer), "<integer>-9223372036854775808</integer>\n");
}

TEST(PropertyList, RealsAndIntegersKeepTheirValue) {
  for (double v : {0.0, -2.5, 1e300, 3.141592653589793, double(INFINITY), -double(INFINITY)}) {
    Owned<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberFloat64Type, &v));
    Owned<CFDataRef> xml(CFPropertyListCreateData(nullptr, n, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    Owned<CFNumberRef> back(static_cast<CFNumberRef>(parse(textOf(xml))));
    ASSERT_NE(back.get(), nullptr) << v;
    EXPECT_TRUE(CFNumberIsFloatType(back));
    EXPECT_TRUE(CFEqual(n, back)) << textOf(xml);
  }
  // Accepted spellings of numbers.
  Owned<CFNumberRef> hex(static_cast<CFNumberRef>(parse("<plist><integer> 0x1F </integer></plist>")));
  int32_t v = 0;
  CFNumberGetValue(hex, kCFNumberSInt32Type, &v);
  EXPECT_EQ(v, 31);
}

TEST(PropertyList, MalformedInputGivesNullAndAnError) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<array>";
  for (int i = 0; i < 300; ++i) deep += "</array>";
  // Entities that would multiply ten times a level (the reader takes text
  // nodes of any size, so it must never expand what it reads).
  std::string laughs = "<!DOCTYPE plist [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 12; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><plist version=\"&l11;\"><string>&l11;</string></plist>";
  const std::string cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key></dict></plist>",                   // key without value
      "<plist><dict><string>a</string><string>b</string></dict></plist>",  // no key
      "<plist><integer>12x</integer></plist>",
      "<plist><integer>99999999999999999999</integer></plist>",     // out of range
      "<plist><integer></integer></plist>",
      "<plist><real>1.5.2</real></plist>",
      "<plist><data>AB$C</data></plist>",                            // bad base64
      "<plist><data>A===</data></plist>",
      "<plist><date>2009-13-01T00:00:00Z</date></plist>",
      "<plist><string><b>x</b></string></plist>",                    // element in a leaf
      "<plist><true>yes</true></plist>",
      "<plist><unknown/></plist>",
      "<plist><string>a</string><string>b</string></plist>",         // two roots
      "<plist>text<string>a</string></plist>",
      "<plist><string>unterminated</plist>",
      "<!DOCTYPE plist [<!ENTITY e \"boom\">]><plist><string>&e;</string></plist>",
      "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>",
      "<!DOCTYPE plist [<!ENTITY unused \"x\">]><plist><string>x</string></plist>",
      "<!DOCTYPE plist [<!ENTITY % p \"x\">]><plist><string>x</string></plist>",
      laughs,
      "<plist>" + deep + "</plist>",
  };
  for (const std::string& xml : cases) {
    std::string error;
    CFPropertyListRef plist = parse(xml, &error);
    EXPECT_EQ(plist, nullptr) << xml.substr(0, 80);
    if (plist) CFRelease(plist);
    EXPECT_FALSE(error.empty()) << xml.substr(0, 80);
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// count arrays nested in <plist>, the innermost holding a string.
std::string nestedArrays(int count) {
  return "<plist>" + repeated("<array>", count) + "<string>x</string>" + repeated("</array>", count) + "</plist>";
}

// A start tag with count attributes a0="x" a1="x" ...
std::string tagWithAttributes(const std::string& name, int count, const std::string& close = ">") {
  std::string tag = "<" + name;
  for (int i = 0; i < count; ++i) tag += " a" + std::to_string(i) + "=\"x\"";
  return tag + close;
}

std::string errorOf(const std::string& bytes) {
  std::string error;
  CFPropertyListRef plist = parse(bytes, &error);
  if (plist) CFRelease(plist);
  return plist ? "read" : error;
}

// The reader's nesting limit holds while parsing: values nest 256 deep
// below <plist> and no deeper, and a deeper document is refused as soon
// as the parser meets the first element past the limit (an unclosed one
// would otherwise end in a premature end of the text).
TEST(PropertyList, NestingIsRefusedWhileParsing) {
  Owned<CFTypeRef> deepest(parse(nestedArrays(255)));
  ASSERT_NE(deepest.get(), nullptr);
  CFTypeRef inner = deepest.get();
  for (int level = 0; level < 255; ++level) inner = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(inner), 0);
  EXPECT_EQ(utf8(static_cast<CFStringRef>(inner)), "x");

  EXPECT_EQ(errorOf(nestedArrays(256)), "XML: nesting too deep");
  EXPECT_EQ(errorOf("<plist>" + repeated("<array>", 100000)), "XML: nesting too deep");
  EXPECT_EQ(errorOf("<plist>" + repeated("<dict><key>k</key>", 300) + "<true/>"), "XML: nesting too deep");
  // A bare value is its own root, so it may nest one level less; the
  // reader refuses the level past that.
  EXPECT_EQ(errorOf(repeated("<array>", 257) + repeated("</array>", 257)), "nesting too deep");
}

// <plist> carries at most its version, the other elements nothing; a
// start tag with more than a few attributes is refused before the parser
// reads it, and so is a document type declaring more than a few.
TEST(PropertyList, AttributesBeyondTheFormatsAreRefused) {
  Owned<CFTypeRef> versioned(parse("<plist version=\"1.0\"><string>x</string></plist>"));
  EXPECT_NE(versioned.get(), nullptr);
  // What looks like markup inside a CDATA section or a comment is text.
  Owned<CFStringRef> quoted(static_cast<CFStringRef>(
      parse("<plist><!-- <a b=\"1\" c=\"2\"> --><string><![CDATA[<a href=\"x\" title=\"y\">]]></string></plist>")));
  EXPECT_EQ(utf8(quoted), "<a href=\"x\" title=\"y\">");

  std::string declarations = "<!DOCTYPE plist [<!ATTLIST plist";
  for (int i = 0; i < 17; ++i) declarations += " a" + std::to_string(i) + " CDATA #IMPLIED";
  declarations += ">]><plist/>";
  const struct {
    std::string xml;
    std::string error;
  } kCases[] = {
      {"<plist version=\"1.0\" a=\"b\"><true/></plist>", "XML: more than one attribute on <plist>"},
      {"<plist version=\"1.0\" xmlns:v=\"urn:v\"><true/></plist>", "XML: more than one attribute on <plist>"},
      {"<plist><string id='1'>x</string></plist>", "XML: attributes on <string>"},
      {"<!DOCTYPE plist [<!ATTLIST true a CDATA \"x\">]><plist><true/></plist>", "XML: attributes on <true>"},
      {"<plist>" + tagWithAttributes("dict", 16) + "</dict></plist>", "XML: attributes on <dict>"},
      {"<plist>" + tagWithAttributes("dict", 17) + "</dict></plist>",
       "XML: a start tag with more than 16 attributes"},
      {tagWithAttributes("plist", 100000, "/>"), "XML: a start tag with more than 16 attributes"},
      {tagWithAttributes("plist", 100000, " !>"), "XML: a start tag with more than 16 attributes"},
      {declarations, "XML: more than 16 attribute declarations"},
  };
  for (const auto& c : kCases) EXPECT_EQ(errorOf(c.xml), c.error) << c.xml.substr(0, 80);
}

std::string utf16(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (char16_t unit : text) {
    const char high = char(unit >> 8), low = char(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// A document in another encoding is read, and held to the same limits, as
// the parser reads it: in the encoding its byte-order mark or its
// declaration gives.
TEST(PropertyList, OtherEncodingsAreReadAndHeldToTheSameLimits) {
  const std::u16string body = u"<plist version=\"1.0\"><string>caf\u00e9 \u65e5</string></plist>";
  const std::string utf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
  const struct {
    std::string bytes;
    const char* text;  // null: refused
  } kCases[] = {
      {utf16(u"\ufeff" + body, false), "caf\u00e9 \u65e5"},
      {utf16(u"\ufeff" + body, true), "caf\u00e9 \u65e5"},
      {utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false), "caf\u00e9 \u65e5"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>", "caf\u00e9"},
      {utf7 + "+ADw-plist+AD4APA-string+AD4-x+ADw-/string+AD4APA-/plist+AD4-", "x"},
      {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><plist><true/></plist>", nullptr},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><true/></plist>", nullptr},
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><plist><string>caf\xE9</string></plist>", nullptr},
      {utf16(u"\ufeff<plist>" + std::u16string(1, u'\xd800') + u"</plist>", false), nullptr},
  };
  for (const auto& c : kCases) {
    std::string error;
    Owned<CFTypeRef> plist(parse(c.bytes, &error));
    if (!c.text) {
      EXPECT_EQ(plist.get(), nullptr) << c.bytes;
      continue;
    }
    ASSERT_NE(plist.get(), nullptr) << error;
    EXPECT_EQ(utf8(static_cast<CFStringRef>(plist.get())), c.text);
  }

  std::u16string deep = u"\ufeff<plist>";
  for (int i = 0; i < 300; ++i) deep += u"<array>";
  EXPECT_EQ(errorOf(utf16(deep, false)), "XML: nesting too deep");
  std::u16string wide = u"\ufeff<plist";
  for (int i = 0; i < 20000; ++i) wide += u" a" + std::u16string(1, char16_t(u'0' + i % 10)) + u"=\"\"";
  EXPECT_EQ(errorOf(utf16(wide + u"/>", true)), "XML: a start tag with more than 16 attributes");
  // Every '<' and quote written as UTF-7 base64, unseen in the bytes.
  EXPECT_EQ(errorOf(utf7 + "+ADw-plist" + repeated(" a=+ACI-x+ACI-", 17) + "/+AD4-"),
            "XML: a start tag with more than 16 attributes");
}

// A UCS-4 code unit for each character of ASCII text.
std::string ucs4(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) out += bigEndian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
  return out;
}

// A document without a byte-order mark in UTF-16 or UCS-4 whose declaration
// names a one-byte encoding: in that encoding its bytes are themselves, NULs
// and all, which XML has no character for. Read so, the start-tag scan would
// see no attribute, while the parser, looking at the first bytes, would read
// UTF-16 or UCS-4 and collect every attribute. It is refused before parsing,
// at any size; so is a small one, as the parser refuses it in the named
// encoding. The same text without the declaration is read in the encoding of
// its bytes (but for little-endian UCS-4, which has no converter and is
// refused whatever it declares).
TEST(PropertyList, AWideDocumentNamingANarrowEncodingIsRefused) {
  const std::string wide = tagWithAttributes("plist", 20000, "/>");
  const std::string small = "<plist><string>x</string></plist>";
  const auto utf16of = [](const std::string& ascii, bool bigEndian) {
    return utf16(std::u16string(ascii.begin(), ascii.end()), bigEndian);
  };
  const struct {
    const char* name;
    std::string (*encode)(const std::string&, bool);
    bool bigEndian;
    bool readable;
  } kForms[] = {{"UTF-16 LE", +utf16of, false, true},
                {"UTF-16 BE", +utf16of, true, true},
                {"UCS-4 BE", ucs4, true, true},
                {"UCS-4 LE", ucs4, false, false}};
  for (const auto& form : kForms) {
    for (const char* declared : {"ISO-8859-1", "windows-1252", "US-ASCII", "ISO-8859-2", "MacRoman"}) {
      SCOPED_TRACE(std::string(form.name) + ", " + declared);
      const std::string declaration = std::string("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>";
      for (const std::string& body : {wide, small}) {
        const std::string error = errorOf(form.encode(declaration + body, form.bigEndian));
        if (form.readable)
          EXPECT_EQ(error, "XML: the text holds U+0000");
        else
          EXPECT_EQ(error.rfind("XML: the text is not valid", 0), 0u) << error;
      }
    }
    SCOPED_TRACE(form.name);
    const std::string plain = form.encode("<?xml version=\"1.0\"?>" + small, form.bigEndian);
    if (!form.readable) {
      EXPECT_EQ(errorOf(plain).rfind("XML: the text is not valid", 0), 0u) << errorOf(plain);
      continue;
    }
    Owned<CFTypeRef> read(parse(plain));
    ASSERT_NE(read.get(), nullptr);
    EXPECT_EQ(utf8(static_cast<CFStringRef>(read.get())), "x");
  }
  // No encoding makes U+0000 a character.
  EXPECT_EQ(errorOf(std::string("<plist><string>a\0b</string></plist>", 34)), "XML: the text holds U+0000");
  EXPECT_EQ(errorOf(utf16(u"\ufeff<plist><string>a" + std::u16string(1, u'\0') + u"</string></plist>", true)),
            "XML: the text holds U+0000");
}

TEST(PropertyList, WriterRefusesWhatXMLCannotHold) {
  CFErrorRef error = nullptr;
  Owned<CFStringRef> control(makeString("bell\x07"));
  EXPECT_EQ(CFPropertyListCreateData(nullptr, control, kCFPropertyListXMLFormat_v1_0, 0, &error), nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(CFErrorGetCode(error), kCFPropertyListWriteInvalidError);
  CFRelease(error);

  int key = 1;
  Owned<CFNumberRef> numberKey(CFNumberCreate(nullptr, kCFNumberIntType, &key));
  const void* keys[] = {numberKey.get()};
  const void* values[] = {kCFBooleanTrue};
  Owned<CFDictionaryRef> dict(CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                 &kCFTypeDictionaryValueCallBacks));
  EXPECT_EQ(CFPropertyListCreateData(nullptr, dict, kCFPropertyListXMLFormat_v1_0, 0, nullptr), nullptr);
  EXPECT_FALSE(CFPropertyListIsValid(CFRunLoopGetMain(), kCFPropertyListXMLFormat_v1_0));
  EXPECT_EQ(CFPropertyListCreateData(nullptr, kCFBooleanTrue, kCFPropertyListBinaryFormat_v1_0, 0, nullptr),
            nullptr);
}

TEST(PropertyList, MutableContainersCanBeChanged) {
  Owned<CFMutableArrayRef> array(static_cast<CFMutableArrayRef>(const_cast<void*>(
      CFPropertyListCreateWithData(nullptr, Owned<CFDataRef>(dataOf("<plist><array/></plist>")),
                                   kCFPropertyListMutableContainers, nullptr, nullptr))));
  ASSERT_NE(array.get(), nullptr);
  CFArrayAppendValue(array, CFSTR("added"));
  EXPECT_EQ(CFArrayGetCount(array), 1);
}

}  // namespace
