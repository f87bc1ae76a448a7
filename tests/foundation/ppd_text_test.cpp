#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system/memory.h"
#include "ppd/HexRuns.h"
#include "ppd/TextConverter.h"

namespace {

std::string Dehex(const std::string& in, bool* malformed = nullptr) {
  std::string out(in.size() + 1, '\x7F');
  size_t n = DehexBufferFill(in.c_str(), in.size(), out.data(), malformed);
  EXPECT_LE(n, in.size() + 1);
  EXPECT_EQ(out[n - 1], '\0');
  return out.substr(0, n - 1);
}

TEST(HexRuns, Decoding) {
  const struct {
    std::string in, out;
    bool malformed;
  } kCases[] = {
      {"Caf<E9>", "Caf\xE9", false},
      {"<4 1>", "A", false},
      {"<4341>", "CA", false},
      {"<63>a<6f>", "cao", false},
      {"< 41\r\n42\t43>", "ABC", false},
      {"plain", "plain", false},
      {"", "", false},
      {"<>", "<>", true},
      {"<4>", "<4>", true},
      {"<41 >", "<41 >", true},
      {"<G1>", "<G1>", true},
      {"a<41", "a<41", true},
      {"<<41>", "<A", true},
      {"<Letter> <41>", "<Letter> A", true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.in);
    bool malformed = false;
    EXPECT_EQ(Dehex(test.in, &malformed), test.out);
    EXPECT_EQ(malformed, test.malformed);
  }
}

// Converts text with a buffer of capacity bytes; "<status N>" on failure.
std::string Converted(TextConverter& converter, const std::string& text, long capacity = 256) {
  std::string buffer = text;
  buffer.resize(size_t(std::max<long>(capacity, long(text.size()) + 1)), '\0');
  OSStatus status = converter.Convert(buffer.data(), capacity);
  std::string result = buffer.c_str();
  if (status != noErr) {
    EXPECT_EQ(result, text) << "a failed conversion leaves the text alone";
    return "<status " + std::to_string(status) + ">";
  }
  return result;
}

TEST(TextConverter, LatinPPDTextsSwitchToMacRomanForGood) {
  TextConverter converter("French", "ISOLatin1");
  ASSERT_TRUE(converter.ready());
  EXPECT_EQ(converter.source(), kTextEncodingISOLatin1);
  EXPECT_EQ(converter.destination(), kTextEncodingUTF8);
  EXPECT_EQ(Converted(converter, "Letter"), "Letter");
  EXPECT_EQ(converter.source(), kTextEncodingISOLatin1);
  // Only bytes written as they are count, not those of hexadecimal runs.
  EXPECT_EQ(Converted(converter, "Caf<E9>"), "Caf\xC3\xA9");
  EXPECT_EQ(converter.source(), kTextEncodingISOLatin1);
  EXPECT_EQ(Converted(converter, "Caf\xE9"), "Caf\xC3\x88");  // 0xE9 is È in Mac OS Roman
  EXPECT_EQ(converter.source(), kTextEncodingMacRoman);
  EXPECT_EQ(Converted(converter, "\x8E"), "\xC3\xA9");
  EXPECT_EQ(Converted(converter, "A4"), "A4");
  EXPECT_EQ(converter.source(), kTextEncodingMacRoman);
}

TEST(TextConverter, ExceptionLanguagesKeepTheDeclaredEncoding) {
  TextConverter latin("Polish", "ISOLatin1");
  EXPECT_EQ(Converted(latin, "Caf\xE9"), "Caf\xC3\xA9");
  TextConverter japanese("Japanese", "JIS83-RKSJ");
  EXPECT_EQ(Converted(japanese, "<82A0>\x82\xA2"), "\xE3\x81\x82\xE3\x81\x84");
  EXPECT_TRUE(TextConverter::mExceptionsList.IsException("Slovenian"));
  EXPECT_FALSE(TextConverter::mExceptionsList.IsException("polish"));
  EXPECT_FALSE(TextConverter::mExceptionsList.IsException(nullptr));
}

TEST(TextConverter, UTF8PPDsKeepValidUTF8) {
  TextConverter converter("English", "UTF-8");
  ASSERT_TRUE(converter.ready());
  EXPECT_EQ(Converted(converter, "Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(Converted(converter, "Caf\xE9"), "Caf\xC3\x88");  // not UTF-8: Mac OS Roman
  EXPECT_EQ(Converted(converter, "\xE2\x82\xAC"), "\xE2\x82\xAC");
}

TEST(TextConverter, OutputConvertersNeverGuessMacRoman) {
  TextConverter latin(kTextEncodingUTF8, kTextEncodingISOLatin1);
  ASSERT_TRUE(latin.ready());
  EXPECT_EQ(Converted(latin, "Caf\xC3\xA9"), "Caf\xE9");
  EXPECT_EQ(latin.source(), kTextEncodingUTF8);

  // A character the destination lacks, or a byte that begins no character,
  // becomes "?"; the rest of the text is converted all the same.
  const struct {
    const char* in;
    const char* out;
  } kReplaced[] = {
      {"\xCE\xA9", "?"},                                   // no Omega in Latin 1
      {"Caf\xC3\xA9 \xE2\x98\x95 noon", "Caf\xE9 ? noon"},  // nor a cup of coffee
      {"\xF0\x9F\x98\x80!", "?!"},                         // one for a character of four bytes
      {"a\xFF\xC3\xA9", "a?\xE9"},                          // a byte not valid in UTF-8
      {"a\xE2\x98", "a??"},                                 // a character cut off
  };
  for (const auto& c : kReplaced) EXPECT_EQ(Converted(latin, c.in), c.out) << c.in;

  // Shift-JIS: whatever the length, no byte of the text is left out.
  TextConverter sjis(kTextEncodingUTF8, kTextEncodingShiftJIS);
  EXPECT_EQ(Converted(sjis, "\xE3\x81\x82"), "\x82\xA0");
  EXPECT_EQ(Converted(sjis, "\xE3\x81\x82z"), "\x82\xA0z");
  EXPECT_EQ(Converted(sjis, "z"), "z");
  EXPECT_EQ(Converted(sjis, "\xE6\x97\xA5\xE2\x98\x95x"), "\x93\xFA?x");
}

// A PPD's texts are not guessed at: one that does not convert stays as it
// is.
TEST(TextConverter, PPDTextsThatDoNotConvertStayAsTheyAre) {
  TextConverter japanese("Japanese", "JIS83-RKSJ");
  EXPECT_EQ(Converted(japanese, "a\x82"), "<status -8739>");
}

// Plain ASCII is recognised a word at a time: a byte that needs converting
// is found at every place of a word, and the text's end too.
TEST(TextConverter, AByteToConvertIsFoundAtEveryPlace) {
  TextConverter converter("Polish", "ISOLatin1");
  for (size_t n = 0; n < 20; ++n) {
    SCOPED_TRACE(n);
    const std::string before(n, 'x');
    EXPECT_EQ(Converted(converter, before + "<41>y"), before + "Ay");
    EXPECT_EQ(Converted(converter, before + "\xE9y"), before + "\xC3\xA9y");
    if (n > 0) {
      EXPECT_EQ(Converted(converter, before), before);
    }
    // A text that fills its buffer but for the NUL, and one without NUL,
    // which ends a byte early.
    EXPECT_EQ(Converted(converter, before + "z", long(n) + 2), before + "z");
    std::string full = before + "z<";
    EXPECT_EQ(converter.Convert(full.data(), long(full.size())), noErr);
    EXPECT_EQ(full, before + "z<");
  }
}

TEST(TextConverter, StatusesAndLimits) {
  TextConverter unknown("English", "Latin7");
  EXPECT_FALSE(unknown.ready());
  EXPECT_EQ(Converted(unknown, "Caf\xE9"), "Caf\xE9");

  TextConverter converter("Polish", "ISOLatin1");
  EXPECT_EQ(Converted(converter, ""), "<status 5000>");
  EXPECT_EQ(converter.Convert(nullptr, 256), paramErr);

  // Each é takes two bytes after conversion: the result is cut at a whole
  // character within the buffer.
  std::string accents(200, '\xE9');
  std::string cut = Converted(converter, accents);
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_EQ(cut.substr(0, 2), "\xC3\xA9");
  EXPECT_EQ(cut.substr(252), "\xC3\xA9");

  TextConverter sjis(kTextEncodingISOLatin1, kTextEncodingShiftJIS);
  EXPECT_EQ(Converted(sjis, "a\xA7", 3), "a");  // § takes two bytes
  EXPECT_EQ(Converted(sjis, "a\xA7", 4), "a\x81\x98");

  PlatformFailNextHandleAllocations(1);
  EXPECT_EQ(Converted(converter, "Caf\xE9"), "<status -108>");
  PlatformFailNextHandleAllocations(0);
}

TEST(TextConverter, EncodingNames) {
  const struct {
    const char* name;
    TextEncoding encoding;
  } kCases[] = {
      {"ISOLatin1", 0x201}, {"ISOLatin2", 0x202},   {"ISOLatin5", 0x209},
      {"JIS83-RKSJ", 0xA01}, {"MacStandard", 0},    {"WindowsANSI", 0x500},
      {"UTF-8", 0x08000100}, {"isolatin1", 0xFFFF}, {"Latin7", 0xFFFF},
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(TextConverter::LanguageStringToEncoding(test.name), test.encoding) << test.name;
  }
  EXPECT_EQ(TextConverter::LanguageStringToEncoding(nullptr), TextConverter::kNoEncoding);
  EXPECT_EQ(TextConverter::GetCurrentEncoding(), kTextEncodingUTF8);
}

}  // namespace
