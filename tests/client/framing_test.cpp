/*
 * Checks the wire framing helpers one at a time: the request header text for each protocol
 * version, the banner matcher fed one byte at a time, the strict parsing of reply lengths and
 * progress texts, and the mapping of internal return codes to public ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client/api/heap.h"
#include "client/api/transport.h"
#include "client/api/wire_frames.h"

namespace {

// n gives the header's length, so the string is built without relying on a terminating NUL; the
// buffer is then freed.
std::string header(const char* op, int version, int major, int minor, int length, int64_t position) {
  size_t n = 0;
  char* h = trpc_request_header(op, version, major, minor, 0, length, position, &n);
  std::string s(h, n);
  meltrin_core_free(h);
  return s;
}

TEST(RequestHeader, FieldsFollowTheVersion) {
  struct Case {
    int version;
    const char* expected;
  } cases[] = {
      {0, "[trpc_call_v2]/LOCL_getString/0/"},
      {2, "[trpc_call_v2]/LOCL_getString/0/"},
      {3, "[trpc_call_v2]/LOCL_getString/1/4/0/"},
      {9, "[trpc_call_v2]/LOCL_getString/1/4/0/0/"},
      {11, "[trpc_call_v2]/LOCL_getString/1/4/0/0/1/"},
      {12, "[trpc_call_v2]/LOCL_getString/1/4/0/0/1/"},
  };
  for (const Case& c : cases) EXPECT_EQ(header("LOCL_getString", c.version, 1, 4, 0, 1), c.expected) << c.version;
  // A position above 32 bits (2^32 + 1) is written out in full.
  EXPECT_EQ(header("DEV_getInfo", 12, 1, 18, 5, 4294967297LL), "[trpc_call_v2]/DEV_getInfo/1/18/0/5/4294967297/");
  EXPECT_EQ(header("trpc_set_client_version_12", 1, 0, 0, 0, 0), "[trpc_call_v2]/trpc_set_client_version_12/0/");
  // The widest fields fill the header's room.
  EXPECT_EQ(header("X", 12, INT32_MIN, -1, INT32_MAX, INT64_MIN),
            "[trpc_call_v2]/X/-2147483648/-1/0/2147483647/-9223372036854775808/");
}

TEST(Banner, MatchesAfterNoiseFailsLateAndRestartsEarly) {
  struct Case {
    const char* bytes;
    int expected;  // 1 matched, -1 failed, 0 still waiting
  } cases[] = {
      {"trpc : ", 1},
      {"Meltrin server trpc : ", 1},
      {"trpxtrpc : ", 1},
      {"trpc :x", -1},     // six characters, then a wrong one
      {"trpc x", -1},      // five matched (up to the blank)
      {"trpcxtrpc : ", 1}, // four matched: start again
      {"ttrpc : ", 0},     // the second t is not matched again
      {"trpc: ", 0},
  };
  for (const Case& c : cases) {
    trpc_banner_matcher m;
    int r = 0;
    // Feeding stops at the first nonzero answer, so later bytes cannot change a result.
    for (const char* p = c.bytes; *p != '\0' && r == 0; ++p) r = m.feed(*p);
    EXPECT_EQ(r, c.expected) << c.bytes;
  }
}

// Accepted are decimal digits with an optional leading minus, within int32 range; blanks, a plus
// sign, trailing characters and overflow are refused.
TEST(ReplyLength, OnlyWholeDecimalNumbersInRange) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},       {"17", true, 17},      {"-7246", true, -7246},   {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},            {"2147483648", false, 0}, {"", false, 0},
      {"-", false, 0},      {"12x", false, 0},     {" 12", false, 0},        {"+5", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 12345;
    EXPECT_EQ(trpc_parse_reply_length(c.text, std::string(c.text).size(), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Progress, ParsedFromATerminatedCopy) {
  float percent = 0;
  int steps = 0;
  std::string ok = "42.500000/3/";
  // The text is percent, then steps, each followed by a slash.
  EXPECT_TRUE(trpc_parse_progress(reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), &percent, &steps));
  EXPECT_FLOAT_EQ(percent, 42.5f);
  EXPECT_EQ(steps, 3);
  std::string bad = "half/";
  EXPECT_FALSE(trpc_parse_progress(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &percent, &steps));
  // A null buffer is refused.
  EXPECT_FALSE(trpc_parse_progress(nullptr, 0, &percent, &steps));
}

TEST(ReturnCodes, InternalCodesMapToPublicOnes) {
  struct Case {
    int internal, pub;
  } cases[] = {{-2, -2},    {-3, -100},  {-4, -99},     {-89, -41},   {-90, -102}, {-91, -9},  {-92, -9},
               {-93, -9},   {-94, -9},   {-95, -9},     {-96, -9},    {-97, -9},   {-98, -9},  {-1027, -103},
               {-1030, -10}, {-1035, -60}, {-7246, -100}, {-1, -100}, {0, 0},      {12, 12}};
  for (const Case& c : cases) EXPECT_EQ(meltrin_client_trpc_map_return_codes(c.internal), c.pub) << c.internal;
}

}  // namespace
