/*
 * Tests the text-encoding converters through TECConvertText and TECFlushText. Converters are held
 * in unique_ptrs whose deleter calls TECDisposeConverter, so each one is given back when it leaves
 * scope, and the reuse test depends on that. Convert runs one whole conversion into a 64-byte
 * buffer and turns a failing status into a string, so error cases sit in the same table as
 * successful ones. Other tests cover a full output buffer, an input that stops partway through a
 * character, and the mapping from scripts to encodings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system/textencoding.h"

namespace {

struct ConverterDeleter {
  void operator()(TECObjectRef c) const { TECDisposeConverter(c); }
};
using ConverterPtr = std::unique_ptr<OpaqueTECObjectRef, ConverterDeleter>;

// A failed create is recorded without stopping the test, and the returned pointer holds whatever c
// the call left.
ConverterPtr Make(TextEncoding from, TextEncoding to) {
  TECObjectRef c = nullptr;
  EXPECT_EQ(TECCreateConverter(&c, from, to), noErr);
  return ConverterPtr(c);
}

const UInt8* Bytes(const std::string& s) { return reinterpret_cast<const UInt8*>(s.data()); }

// Converts the whole input with one call and a flush; "<error N>" on failure.
std::string Convert(TextEncoding from, TextEncoding to, const std::string& in) {
  ConverterPtr c = Make(from, to);
  // 64 bytes is more than the output of any case in the table.
  UInt8 out[64];
  ByteCount used = 0, written = 0, flushed = 0;
  OSStatus status = TECConvertText(c.get(), Bytes(in), in.size(), &used, out, sizeof out,
                                   &written);
  if (status != noErr) return "<error " + std::to_string(status) + ">";
  EXPECT_EQ(used, in.size());
  // Flushing writes any pending output right after what the conversion wrote, so the two counts
  // together give the result's length.
  EXPECT_EQ(TECFlushText(c.get(), out + written, sizeof out - written, &flushed), noErr);
  return std::string(reinterpret_cast<char*>(out), written + flushed);
}

TEST(TextEncoding, ConvertsEveryListedEncoding) {
  const struct {
    TextEncoding from, to;
    std::string in, out;
  } kCases[] = {
      {kTextEncodingISOLatin1, kTextEncodingUTF8, "Caf\xE9", "Caf\xC3\xA9"},
      {kTextEncodingMacRoman, kTextEncodingUTF8, "\x8E\xE9", "\xC3\xA9\xC3\x88"},
      {kTextEncodingISOLatin2, kTextEncodingUTF8, "\xB1", "\xC4\x85"},
      {kTextEncodingISOLatin5, kTextEncodingUTF8, "\xFD", "\xC4\xB1"},
      {kTextEncodingWindowsLatin1, kTextEncodingUTF8, "\x80", "\xE2\x82\xAC"},
      {kTextEncodingShiftJIS, kTextEncodingUTF8, "\x82\xA0", "\xE3\x81\x82"},
      {kTextEncodingUTF8, kTextEncodingShiftJIS, "\xE3\x81\x82z", "\x82\xA0z"},
      {kTextEncodingUTF8, kTextEncodingISOLatin1, "\xC3\xA9", "\xE9"},
      {kTextEncodingUTF8, kTextEncodingISOLatin1, "\xCE\xA9", "<error -8739>"},
      {kTextEncodingUTF8, kTextEncodingISOLatin1, "a\xFF", "<error -8739>"},
      {kTextEncodingUTF8, kTextEncodingISOLatin1, "a\xC3", "<error -8753>"},
      {kTextEncodingShiftJIS, kTextEncodingUTF8, "\x82", "<error -8753>"},
  };
  // The input bytes label any failure in this loop.
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.in);
    EXPECT_EQ(Convert(test.from, test.to, test.in), test.out);
  }
}

TEST(TextEncoding, FullOutputStopsAtWholeCharacters) {
  ConverterPtr c = Make(kTextEncodingISOLatin1, kTextEncodingUTF8);
  const std::string in = "\xE9\xE9\xE9";  // six bytes in UTF-8
  UInt8 out[5];
  ByteCount used = 0, written = 0;
  // Five bytes hold two whole two-byte characters and the third is not split, so 2 bytes are used,
  // 4 are written, and the status says the output is full.
  EXPECT_EQ(TECConvertText(c.get(), Bytes(in), 3, &used, out, sizeof out, &written),
            kTECOutputBufferFullStatus);
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(written, 4u);
  // Resuming at the first unused byte converts the last character.
  EXPECT_EQ(TECConvertText(c.get(), Bytes(in) + used, 3 - used, &used, out, sizeof out, &written),
            noErr);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(written, 2u);

  // A 3-byte output buffer is refused outright, with no input used.
  EXPECT_EQ(TECConvertText(c.get(), Bytes(in), 3, &used, out, 3, &written),
            kTECBufferBelowMinimumSizeErr);
  EXPECT_EQ(used, 0u);
  // Empty input with no room for output is not an error.
  EXPECT_EQ(TECConvertText(c.get(), Bytes(in), 0, &used, out, 0, &written), noErr);
}

TEST(TextEncoding, AConverterGivenBackStartsTheNextOneAfresh) {
  // A converter left in the middle of a character is given back; the next
  // converter of the same encodings (which may be that one, kept for reuse)
  // starts with nothing pending.
  for (int round = 0; round < 3; ++round) {
    ConverterPtr c = Make(kTextEncodingShiftJIS, kTextEncodingUTF8);
    const std::string lead = "\x82";
    UInt8 out[64];
    ByteCount used = 0, written = 0;
    // The input is only a lead byte, so nothing can be written, and the converter is disposed of
    // at the end of the round with that byte still pending.
    TECConvertText(c.get(), Bytes(lead), lead.size(), &used, out, sizeof out, &written);
    EXPECT_EQ(written, 0u);
  }
  // A fresh conversion between the same encodings must not see a leftover lead byte in front of
  // the A.
  EXPECT_EQ(Convert(kTextEncodingShiftJIS, kTextEncodingUTF8, "A\x82\xA0"), "A\xE3\x81\x82");
  EXPECT_EQ(Convert(kTextEncodingISOLatin1, kTextEncodingUTF8, "\xE9"), "\xC3\xA9");
  EXPECT_EQ(Convert(kTextEncodingMacRoman, kTextEncodingUTF8, "\x8E"), "\xC3\xA9");
}

TEST(TextEncoding, EncodingsAndScripts) {
  EXPECT_EQ(CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant,
                               kUnicodeUTF8Format),
            kTextEncodingUTF8);
  TextEncoding encoding = 0xFFFF;
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare,
                                            kTextRegionDontCare, nullptr, &encoding),
            noErr);
  EXPECT_EQ(encoding, kTextEncodingUTF8);
  EXPECT_EQ(UpgradeScriptInfoToTextEncoding(smRoman, kTextLanguageDontCare, kTextRegionDontCare,
                                            nullptr, &encoding),
            noErr);
  EXPECT_EQ(encoding, kTextEncodingMacRoman);

  TECObjectRef c = nullptr;
  // An unsupported encoding fails and leaves no converter behind.
  EXPECT_EQ(TECCreateConverter(&c, 0x0A02, kTextEncodingUTF8), kTextUnsupportedEncodingErr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(TECDisposeConverter(nullptr), paramErr);
}

}  // namespace
