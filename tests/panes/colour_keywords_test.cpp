// The colour keyword table and its lookup, and the texts of the colour
// error codes.
#include <gtest/gtest.h>

#include <string>

#include "ExpertColorKeywords.h"
#include "PigmoraErrors.h"
#include "colour_test_util.h"

namespace {

TEST(ColourKeywords, TheTableNumbersTheKeywordsFromOne) {
  // Slot 0 holds no keyword, so real keywords are numbered from 1 and the loop below starts there.
  EXPECT_STREQ(gPigmoraKeywords[0], "");
  EXPECT_STREQ(gPigmoraKeywords[kRGBOverrideIndex], "*QWRGBOverride");
  EXPECT_STREQ(gPigmoraKeywords[kOutProfileIndex], "*QWOutProfile");
  EXPECT_STREQ(gPigmoraKeywords[kRGBOtherPhosIndex], "*QWRGBOtherPhos");
  EXPECT_STREQ(gPigmoraKeywords[kColorModeIndex], "*QWColorMode");
  EXPECT_STREQ(gPigmoraKeywords[kLastKeywordIndex], "*QWHPBlack");
  // Every keyword finds its own index; only 1 to 16 are expert keywords.
  for (int i = 1; i <= kLastKeywordIndex; ++i) {
    // getPigmoraKeywordIdx searches the whole table, while findPigmoraKeywordIdx answers only for
    // indexes up to kLastExpertIndex and gives -1 for the rest.
    EXPECT_EQ(ExpertColorKeywords::getPigmoraKeywordIdx(gPigmoraKeywords[i]), i) << gPigmoraKeywords[i];
    EXPECT_EQ(ExpertColorKeywords::findPigmoraKeywordIdx(gPigmoraKeywords[i]), i <= kLastExpertIndex ? i : -1)
        << gPigmoraKeywords[i];
  }
  // This is checked after the lookups above have run. Each entry of gKeywordsIndex, taken at a
  // keyword's index, holds that index and the keyword's hash.
  EXPECT_TRUE(ExpertColorKeywords::isInitialized);
  EXPECT_EQ(ExpertColorKeywords::gKeywordsIndex[kColorModeIndex].index, kColorModeIndex);
  EXPECT_EQ(ExpertColorKeywords::gKeywordsIndex[kColorModeIndex].hash,
            ExpertColorKeywords::hashFunction("*QWColorMode"));
}

TEST(ColourKeywords, TheHashSumsSignedBytes) {
  // Both a null pointer and an empty string hash to 0.
  EXPECT_EQ(ExpertColorKeywords::hashFunction(nullptr), 0u);
  EXPECT_EQ(ExpertColorKeywords::hashFunction(""), 0u);
  uint32_t sum = 0;
  // Converting a char to uint32_t sign-extends where char is signed, so this reference sum follows
  // the same rule as the hash. For these ASCII bytes that makes no difference.
  for (char c : std::string("*QWColorMode")) sum += uint32_t(c);
  EXPECT_EQ(ExpertColorKeywords::hashFunction("*QWColorMode"), sum);
  // Bytes above 0x7F count as negative values, wrapping around.
  EXPECT_EQ(ExpertColorKeywords::hashFunction("\xC3\xA9"), uint32_t(-61 - 87));
  // 0xFF read as a signed char is -1, so the sum is 'a' - 1 = 96.
  EXPECT_EQ(ExpertColorKeywords::hashFunction("a\xFF"), uint32_t('a' - 1));
}

TEST(ColourKeywords, LookupsCompareExactly) {
  // Each case holds the expected result of both lookups. -1 means not found.
  struct Case {
    const char* keyword;
    int any;     // getPigmoraKeywordIdx
    int expert;  // findPigmoraKeywordIdx
  } cases[] = {
      {"*QWColorMode", 17, -1},
      {"*QWRGBOtherPhos", 16, 16},
      {"*QWRGBOverride", 1, 1},
      {"*QWSeparations", 18, -1},
      {"*qwcolormode", -1, -1},        // letter case differs
      {"*QWRGBOverrideBidi", -1, -1},  // a server-fed keyword must lose "Bidi" first
      {"*QWRGBOverirde", -1, -1},      // same bytes, same hash, other keyword
      {"QWColorMode", -1, -1},
      {"", -1, -1},
      {nullptr, -1, -1},
  };
  for (const Case& c : cases) {
    // A null pointer cannot build a std::string, so a label takes its place in failure messages.
    const std::string name = c.keyword ? c.keyword : "<null>";
    EXPECT_EQ(ExpertColorKeywords::getPigmoraKeywordIdx(c.keyword), c.any) << name;
    EXPECT_EQ(ExpertColorKeywords::findPigmoraKeywordIdx(c.keyword), c.expert) << name;
  }
  // The two keywords contain the same bytes in a different order, so their sums match. Only an
  // exact string compare after the hash match can give -1 for the misspelt case above.
  EXPECT_EQ(ExpertColorKeywords::hashFunction("*QWRGBOverirde"), ExpertColorKeywords::hashFunction("*QWRGBOverride"));
}

TEST(ColourErrors, EveryCodeHasItsTextInTheBundle) {
  // The bundle is loaded first so that the error texts can be looked up in its strings table.
  colour_test::ColourBundle();
  const uint32_t codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,   13,
                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 1001, 1002};
  for (uint32_t code : codes) {
    const char* key = PigmoraErrors::ErrorKey(code);
    ASSERT_NE(key, nullptr) << code;
    Owned<CFStringRef> text(PigmoraErrors::PigmoraErrorString(code));
    ASSERT_NE(text.get(), nullptr) << code;
    // A missing entry comes back as the key itself, so text equal to the key means the table lacks
    // that code.
    EXPECT_NE(utf8(text), key) << "the bundle's table lacks " << key;
  }
  EXPECT_STREQ(PigmoraErrors::ErrorKey(kPigmoraSessionErr), "kPigmoraSesssionErr");
  Owned<CFStringRef> session(PigmoraErrors::PigmoraErrorString(14));
  EXPECT_EQ(utf8(session), "The print server refused to open its colour settings for this printer.");
  // 26 and 1003 lie just past the two known ranges, and 101 and 1000 fall between them. Each gives
  // a null key and a null text.
  for (uint32_t code : {26u, 101u, 1000u, 1003u}) {
    EXPECT_EQ(PigmoraErrors::ErrorKey(code), nullptr) << code;
    EXPECT_EQ(PigmoraErrors::PigmoraErrorString(code), nullptr) << code;
  }
}

}  // namespace
