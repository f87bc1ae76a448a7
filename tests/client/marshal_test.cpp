/*
 * Checks the client's wire codec. trpc_sprintf encodes a printf-style format into a buffer it
 * allocates, and trpc_tally predicts that length. trpc_sscanf decodes a reply into caller
 * destinations and returns the bytes it consumed or TRPC_DECODE_MALFORMED. The expected bytes show
 * the rules for each kind of item: big-endian numbers, a one-byte tag before items marked '0', one
 * level of indirection per '*', '@' arrays with a dimension count and sizes, and '{' records laid
 * out through offset tables. Keystreams seeded alike show which bytes each version and encrypt-all
 * setting XORs, and the malformed-reply tests show that a failed decode writes nothing.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes with no encryption and no keystream. It checks that trpc_tally predicts the same length
// for the same format and arguments, then copies the bytes out so the buffer can go back to
// meltrin_core_free at once.
template <typename... Args>
Bytes encode(int version, const char* format, Args... args) {
  uint8_t* out = nullptr;
  int n = trpc_sprintf(version, 0, nullptr, &out, format, args...);
  EXPECT_EQ(n, trpc_tally(version, format, nullptr, args...)) << format;
  Bytes b(out, out + n);
  meltrin_core_free(out);
  return b;
}

// Builds expected bytes from ints, keeping only the low byte of each.
Bytes hex(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

TEST(MarshalEncode, ScalarsStringsTagsAndMarkers) {
  // Plain %n is four bytes big-endian, so 258 becomes 0,0,1,2. A '0' puts tag 5 before a present
  // value. A null string under '0' is the lone tag 0, and without '0' a null string writes
  // nothing. A string always ends in its NUL.
  EXPECT_EQ(encode(12, "%n", 258), hex({0, 0, 1, 2}));
  EXPECT_EQ(encode(12, "%0n", 258), hex({5, 0, 0, 1, 2}));
  EXPECT_EQ(encode(12, "%0s", static_cast<const char*>(nullptr)), hex({0}));
  EXPECT_EQ(encode(12, "%s", static_cast<const char*>(nullptr)), Bytes{});
  EXPECT_EQ(encode(12, "%0s", ""), hex({5, 0}));
  EXPECT_EQ(encode(12, "%s", "ab"), hex({'a', 'b', 0}));
  // %b writes four bytes, 0 or 1, judged by the argument's low byte alone, so 0x100 gives 0.
  EXPECT_EQ(encode(12, "%b", 7), hex({0, 0, 0, 1}));
  EXPECT_EQ(encode(12, "%b", 0x100), hex({0, 0, 0, 0})) << "only the low byte counts";
  // %O writes only a marker byte: 9 for non-zero and 0 for zero. %i keeps the low byte (0x1FF
  // gives 0xFF), %r keeps the low 16 bits (0x12345 gives 0x23,0x45), and %l writes eight bytes, so
  // -2 is seven 0xFF bytes and then 0xFE.
  EXPECT_EQ(encode(12, "%O", 1), hex({9}));
  EXPECT_EQ(encode(12, "%O", 0), hex({0}));
  EXPECT_EQ(encode(12, "%i", 0x1FF), hex({0xFF}));
  EXPECT_EQ(encode(12, "%r", 0x12345), hex({0x23, 0x45}));
  EXPECT_EQ(encode(12, "%l", static_cast<int64_t>(-2)), hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  // '#' changes nothing without a keystream: each secret string is still tag 5, its bytes and its
  // NUL.
  EXPECT_EQ(encode(12, "%O%0#s%0#s", 1, "pw", "me"), hex({9, 5, 'p', 'w', 0, 5, 'm', 'e', 0}));
  int32_t value = 258;
  int32_t* pointer = &value;
  // Each '*' adds a level of indirection to the argument. %*n reads through a pointer and %**n
  // through a pointer to a pointer, giving the same bytes as %n.
  EXPECT_EQ(encode(12, "%*n", &value), hex({0, 0, 1, 2}));
  EXPECT_EQ(encode(12, "%**n", &pointer), hex({0, 0, 1, 2}));
  const char* text = "x";
  EXPECT_EQ(encode(12, "%0*s", &text), hex({5, 'x', 0}));
}

TEST(MarshalEncode, FloatsAsTextBelowVersion7AndIeeeFrom7) {
  // Below version 7 a real travels as text in a fixed 64-byte field padded with NULs, so two reals
  // tally 128 bytes.
  Bytes half = encode(6, "%d", 0.5);
  ASSERT_EQ(half.size(), 64u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(half.data())), "0.5");
  for (size_t i = 3; i < 64; ++i) EXPECT_EQ(half[i], 0) << i;
  EXPECT_EQ(trpc_tally(6, "%f%d", nullptr, 1.0, 2.0), 128);
  // The %f argument is narrowed to float before it is printed, so 1/3 shows the float's digits
  // rather than the double's.
  Bytes third = encode(6, "%f", 1.0 / 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(third.data())), "0.3333333432674407958984375") << "single precision first";
  // From version 7 reals are IEEE big-endian: %f takes four bytes, %d eight, and '0' puts tag 5 in
  // front.
  EXPECT_EQ(encode(7, "%f", 1.0), hex({0x3F, 0x80, 0, 0}));
  EXPECT_EQ(encode(7, "%d", -2.0), hex({0xC0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encode(12, "%0d", 1.0), hex({5, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST(MarshalEncode, ArraysAndRecords) {
  uint8_t three[3] = {7, 8, 9};
  // An array takes a pointer, a dimension count and then each size. '0' puts tag 4 in front, or
  // writes tag 0 alone for a null pointer. %i elements are one byte each.
  EXPECT_EQ(encode(12, "%0@*i", three, 1, 3), hex({4, 7, 8, 9}));
  EXPECT_EQ(encode(12, "%0@*i", static_cast<uint8_t*>(nullptr), 1, 3), hex({0}));
  int32_t numbers[2] = {1, -1};
  EXPECT_EQ(encode(12, "%@*n", numbers, 1, 2), hex({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
  const char* names[2] = {"a", nullptr};
  // A '0' between '@' and the element letter tags each element: tag 5 for "a" and tag 0 for the
  // null entry.
  EXPECT_EQ(encode(12, "%0@0*s", names, 1, 2), hex({4, 5, 'a', 0, 0}));
  int32_t grid[2][2] = {{1, 2}, {3, 4}};
  // Two dimensions of 2 walk the flat storage in row order, giving four numbers.
  EXPECT_EQ(encode(12, "%@*n", &grid[0][0], 2, 2, 2),
            hex({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));

  struct Pair {
    int32_t number;
    char* text;
  };
  // The table starts with the record size, then holds one offset per format item in format order,
  // so "%0s%n" reads text first and number second.
  static const trpc_table_entry pairTable[] = {sizeof(Pair), offsetof(Pair, text), offsetof(Pair, number)};
  char x[] = "x";
  Pair pair{513, x};
  // The record's tag is 3, and 513 encodes as 0,0,2,1 after the string.
  EXPECT_EQ(encode(12, "%0{", &pair, "%0s%n", pairTable), hex({3, 5, 'x', 0, 0, 0, 2, 1}));
  Pair* pairPointer = &pair;
  // Reached through '*' and written without '0', the record gets no tag.
  EXPECT_EQ(encode(12, "%*{", &pairPointer, "%0s%n", pairTable), hex({5, 'x', 0, 0, 0, 2, 1}));
  Pair* none = nullptr;
  // A null record pointer under '0' is the lone tag 0.
  EXPECT_EQ(encode(12, "%0*{", &none, "%0s%n", pairTable), hex({0}));
  static const trpc_table_entry numberTable[] = {sizeof(Pair), offsetof(Pair, number)};
  Pair* list[2] = {&pair, nullptr};
  // An array of two record pointers: tag 4, then tag 3 and the number for the first record, then
  // tag 0 for the null one.
  EXPECT_EQ(encode(12, "%0@0**{", list, 1, 2, "%n", numberTable), hex({4, 3, 0, 0, 2, 1, 0}));
}

}  // namespace

namespace {

// Two keystreams from one seed: one for the codec, one to predict its bytes.
struct KeystreamPair {
  // Handed to the codec, which advances it as it encrypts.
  meltrin_fish* used = nullptr;
  // Read only by the test, to predict the XOR bytes in the order the codec draws them.
  meltrin_fish* oracle = nullptr;
  KeystreamPair() {
    // Both keystreams use the same seed, so the oracle yields the same bytes the codec uses.
    meltrin_client_fish_init(&used, 0x5151u);
    meltrin_client_fish_init(&oracle, 0x5151u);
  }
  ~KeystreamPair() {
    meltrin_client_fish_free(used);
    meltrin_client_fish_free(oracle);
  }
  uint8_t next() { return meltrin_fish_next_byte(oracle); }
};

TEST(MarshalEncrypt, TagsAndRealsStayClearDataBytesAreXored) {
  struct Case {
    int version;
    int encryptAll;
    bool expectSecretEncrypted;
    bool expectPlainEncrypted;
  } cases[] = {
      {9, 1, false, false},   // below 10 the stream is protected, not items
      {10, 1, true, true},    // encrypt-all: every item
      {11, 1, true, true},
      {12, 0, true, false},   // from 12 only '#'
      {12, 1, true, true},    // (a connection clears encrypt-all at 12)
      {11, 0, false, false},
  };
  // Each case builds fresh keystreams, so its predictions start where the codec's keystream
  // starts.
  for (const Case& c : cases) {
    KeystreamPair ks;
    uint8_t* out = nullptr;
    // Tag, 'k' and NUL (3 bytes), a tag and a number (5), and an eight-byte real (8) add up to 16.
    int n = trpc_sprintf(c.version, c.encryptAll, ks.used, &out, "%0#s%0n%d", "k", 258, 1.0);
    ASSERT_EQ(n, 1 + 2 + 1 + 4 + 8) << c.version;
    Bytes expect = {5, 'k', 0, 5, 0, 0, 1, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    // Keystream bytes are drawn in item order: first the secret string's two bytes, its 'k' and
    // NUL, then the number's four. Tags and the real stay in clear in every case.
    if (c.expectSecretEncrypted) {
      expect[1] ^= ks.next();
      expect[2] ^= ks.next();
    }
    if (c.expectPlainEncrypted) {
      for (int i = 4; i < 8; ++i) expect[i] ^= ks.next();
    }
    EXPECT_EQ(Bytes(out, out + n), expect) << "version " << c.version << " all " << c.encryptAll;
    // Equal positions show that the codec drew exactly as many keystream bytes as the oracle,
    // which is none at version 9.
    EXPECT_EQ(meltrin_fish_position(ks.used), meltrin_fish_position(ks.oracle));
    meltrin_core_free(out);
  }
}

// At version 10 with encrypt-all, two keystream pairs built from the same seed act as sender and
// receiver.
TEST(MarshalEncrypt, DecoderUndoesTheEncoder) {
  KeystreamPair out, in;
  uint8_t* wire = nullptr;
  const char* names[2] = {"alpha", nullptr};
  int n = trpc_sprintf(10, 1, out.used, &wire, "%n%0#s%0@0*s%0@*i", 2, "secret", names, 1, 2,
                       reinterpret_cast<const uint8_t*>("xyz"), 1, 3);
  int32_t count = 0;
  char* secret = nullptr;
  char** list = nullptr;
  uint8_t* bytes = nullptr;
  int32_t three = 3;
  // The first %n writes count, which is then read through &count as the size of the names array,
  // so the order of the items matters. '8' items allocate their results, which the test frees with
  // meltrin_core_free. The format has no '#', yet it decodes because encrypt-all covers every
  // item.
  ASSERT_EQ(trpc_sscanf(10, 1, in.used, wire, n, "%n%08s%0@08*s%0@8i", &count, &secret, &list, 1, &count, &bytes, 1,
                        &three),
            n);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(secret, "secret");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list[0], "alpha");
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(std::memcmp(bytes, "xyz", 3), 0);
  // Both ends consumed the same number of keystream bytes.
  EXPECT_EQ(meltrin_fish_position(out.used), meltrin_fish_position(in.used));
  meltrin_core_free(secret);
  meltrin_core_free(list[0]);
  meltrin_core_free(list);
  meltrin_core_free(bytes);
  meltrin_core_free(wire);
}

// Decodes with no encryption. It returns the bytes consumed, which may be fewer than the wire
// holds, or TRPC_DECODE_MALFORMED.
template <typename... Args>
int decode(int version, const Bytes& wire, const char* format, Args... args) {
  return trpc_sscanf(version, 0, nullptr, wire.data(), wire.size(), format, args...);
}

TEST(MarshalDecode, ScalarsTagsAndMarkers) {
  uint8_t flag = 9;
  // %b reads four bytes and keeps only whether the low byte is non-zero, so 0,0,1,0 gives 0.
  EXPECT_EQ(decode(12, hex({0, 0, 1, 0}), "%b", &flag), 4);
  EXPECT_EQ(flag, 0) << "low byte zero";
  EXPECT_EQ(decode(12, hex({0, 0, 0, 2}), "%b", &flag), 4);
  EXPECT_EQ(flag, 1);
  int32_t n = 7;
  // Under '0', a zero tag means no value: the number becomes 0 after one byte. Any non-zero tag is
  // followed by the four bytes of the value.
  EXPECT_EQ(decode(12, hex({0}), "%0n", &n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(decode(12, hex({1, 0xFF, 0xFF, 0xFF, 0xFE}), "%0n", &n), 5) << "any non-zero tag";
  EXPECT_EQ(n, -2);
  int16_t r = 0;
  int64_t l = 0;
  uint8_t i = 0;
  // 0x80,0x01 read as a signed 16-bit value is -32767. 0,0,0,1 followed by four zeros is 2^32.
  EXPECT_EQ(decode(12, hex({0x80, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x2A}), "%r%l%i", &r, &l, &i), 11);
  EXPECT_EQ(r, -32767);
  EXPECT_EQ(l, 0x100000000LL);
  EXPECT_EQ(i, 0x2A);
  void* object = &n;
  int32_t isNull = 5;
  // %O fills two destinations. Tag 0 nulls the pointer and sets the flag to 1; tag 9 leaves the
  // pointer alone and sets the flag to 0.
  EXPECT_EQ(decode(12, hex({0}), "%O", &object, &isNull), 1);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(isNull, 1);
  object = &n;
  EXPECT_EQ(decode(12, hex({9}), "%O", &object, &isNull), 1);
  EXPECT_EQ(object, &n);
  EXPECT_EQ(isNull, 0);
  float f = 0;
  double d = 0;
  EXPECT_EQ(decode(7, hex({0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0}), "%f%d", &f, &d), 12);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, -2.0);
  // Below version 7 no real can be decoded at all.
  EXPECT_EQ(decode(6, hex({0x3F, 0x80, 0, 0}), "%f", &f), TRPC_DECODE_MALFORMED) << "no text form in replies";
  // A null destination skips the item. The trailing byte is left unread and is not counted.
  EXPECT_EQ(decode(12, hex({0, 0, 0, 1, 0xAA}), "%n", nullptr), 4) << "no destination: skipped";
}

TEST(MarshalDecode, StringsAndArrays) {
  char* s = reinterpret_cast<char*>(1);
  // %08s allocates: tag 0 sets the pointer to null, and tag 5 sets it to a new copy.
  EXPECT_EQ(decode(12, hex({0}), "%08s", &s), 1);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(decode(12, hex({5, 'h', 'i', 0}), "%08s", &s), 4);
  EXPECT_STREQ(s, "hi");
  meltrin_core_free(s);
  char buffer[8] = "zzzzzzz";
  char* into = buffer;
  // Without '8', the string is copied into the buffer the pointer already holds.
  EXPECT_EQ(decode(12, hex({'o', 'k', 0}), "%s", &into), 3);
  EXPECT_STREQ(buffer, "ok");
  EXPECT_EQ(decode(12, hex({'s', 'k', 0, 1}), "%s%i", nullptr, nullptr), 4);

  uint8_t* bytes = nullptr;
  int32_t three = 3;
  // A '0@8' array reads tag 4, then as many one-byte elements as the count pointer holds, into a
  // new allocation.
  EXPECT_EQ(decode(12, hex({4, 1, 2, 3}), "%0@8i", &bytes, 1, &three), 4);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[2], 3);
  meltrin_core_free(bytes);

  int32_t count = 0;
  int32_t* numbers = nullptr;
  // The first %n writes the count that the array then reads. With 2, that gives 13 bytes in all:
  // 4, plus the tag, plus 8.
  EXPECT_EQ(decode(12, hex({0, 0, 0, 2, 4, 0, 0, 0, 5, 0, 0, 0, 6}), "%n%0@8n", &count, &numbers, 1, &count), 13);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(numbers[0], 5);
  EXPECT_EQ(numbers[1], 6);
  meltrin_core_free(numbers);
  numbers = reinterpret_cast<int32_t*>(1);
  // Tag 0 in place of 4 sets the array pointer to null.
  EXPECT_EQ(decode(12, hex({0, 0, 0, 2, 0}), "%n%0@8n", &count, &numbers, 1, &count), 5);
  EXPECT_EQ(numbers, nullptr) << "tag 00: null array";
  // With a null count pointer the element count is 0, and one byte is consumed.
  EXPECT_EQ(decode(12, hex({4}), "%@8n", &numbers, 1, static_cast<int32_t*>(nullptr)), 1) << "null count: 0";
  meltrin_core_free(numbers);

  int32_t grid[4] = {};
  // '&' decodes into the caller's own storage, with the sizes given by value, here 2 by 2.
  EXPECT_EQ(decode(12, hex({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}), "%&n", grid, 2, 2, 2), 16);
  EXPECT_EQ(grid[3], 4);
}

// The tray record: fields lie in reverse order of the format's items.
struct Tray {
  char* text1;
  char* text2;
  int32_t f3, f4;
  char** textList;
  char** mediaNames;
  int32_t* numbers;
  // The element count shared by all three lists; the table points each array item at this field.
  int32_t listCount;
  int32_t f9, f10, f11, f12, f13, f14;
  int64_t f15, f16;
};
// After the size comes one offset per scalar item in format order. Each array item takes three
// entries: its offset, its dimension count 1 and the offset of listCount.
const trpc_table_entry kTrayTable[] = {
    sizeof(Tray),
    offsetof(Tray, f16), offsetof(Tray, f15), offsetof(Tray, f14), offsetof(Tray, f13), offsetof(Tray, f12),
    offsetof(Tray, f11), offsetof(Tray, f10), offsetof(Tray, f9), offsetof(Tray, listCount),
    offsetof(Tray, numbers), 1, offsetof(Tray, listCount),
    offsetof(Tray, mediaNames), 1, offsetof(Tray, listCount),
    offsetof(Tray, textList), 1, offsetof(Tray, listCount),
    offsetof(Tray, f4), offsetof(Tray, f3), offsetof(Tray, text2), offsetof(Tray, text1)};
// The decode form of the record format has no '*', because its array destinations are the record's
// own pointer fields.
const char kTrayFormat[] = "%l%l%n%n%n%n%n%n%n%0@n%0@0s%0@0s%n%n%0s%0s";

// Frees a decoded tray: the strings of each list up to listCount, then the lists, the numbers,
// both strings and the record itself. A null tray is ignored.
void freeTray(Tray* t) {
  if (t == nullptr) return;
  for (int i = 0; i < t->listCount; ++i) {
    if (t->textList) meltrin_core_free(t->textList[i]);
    if (t->mediaNames) meltrin_core_free(t->mediaNames[i]);
  }
  meltrin_core_free(t->textList);
  meltrin_core_free(t->mediaNames);
  meltrin_core_free(t->numbers);
  meltrin_core_free(t->text1);
  meltrin_core_free(t->text2);
  meltrin_core_free(t);
}

TEST(MarshalDecode, RecordsThroughTablesRoundTrip) {
  char a[] = "A4", b[] = "Letter", m[] = "plain", t1[] = "one", t2[] = "two";
  char* texts[2] = {a, nullptr};
  char* media[2] = {m, b};
  int32_t nums[2] = {80, 20};
  Tray tray{t1, t2, 3, 4, texts, media, nums, 2, 9, 10, 11, 12, 13, 14, 15, 16};
  Tray* trays[2] = {&tray, nullptr};
  int32_t count = 2;
  uint8_t* wire = nullptr;
  // The encoder reaches array elements by address: the record format needs
  // its '*' there, the tray list its second '*'.
  const char encodeFormat[] = "%l%l%n%n%n%n%n%n%n%0@*n%0@0*s%0@0*s%n%n%0s%0s";
  // The reply layout is result 0, a tagged count, then a tagged array of tagged record pointers
  // whose size is that count.
  int n = trpc_sprintf(12, 0, nullptr, &wire, "%n%0n%0@0**{", 0, count, trays, 1, count, encodeFormat, kTrayTable);
  ASSERT_GT(n, 0);
  int32_t result = -1, got = 0;
  Tray** out = nullptr;
  // The second item decodes got before the array reads its size through &got.
  ASSERT_EQ(trpc_sscanf(12, 0, nullptr, wire, n, "%n%0n%0@08**{", &result, &got, &out, 1, &got, kTrayFormat,
                        kTrayTable),
            n);
  ASSERT_EQ(got, 2);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out[0], nullptr);
  EXPECT_EQ(out[1], nullptr);
  const Tray& d = *out[0];
  EXPECT_STREQ(d.text1, "one");
  EXPECT_STREQ(d.text2, "two");
  EXPECT_EQ(d.listCount, 2);
  EXPECT_STREQ(d.textList[0], "A4");
  EXPECT_EQ(d.textList[1], nullptr);
  EXPECT_STREQ(d.mediaNames[1], "Letter");
  EXPECT_EQ(d.numbers[1], 20);
  EXPECT_EQ(d.f3, 3);
  EXPECT_EQ(d.f14, 14);
  EXPECT_EQ(d.f16, 16);

  // Encoding the decoded trays again gives the same bytes.
  uint8_t* again = nullptr;
  int m2 = trpc_sprintf(12, 0, nullptr, &again, "%n%0n%0@0**{", 0, got, out, 1, got, encodeFormat, kTrayTable);
  // Encoding what was decoded reproduces the wire byte for byte.
  EXPECT_EQ(Bytes(wire, wire + n), Bytes(again, again + m2));
  meltrin_core_free(again);
  freeTray(out[0]);
  meltrin_core_free(out);
  meltrin_core_free(wire);

  Tray* single = reinterpret_cast<Tray*>(1);
  // Four bytes of result and then a zero tag: the record pointer is set to null and five bytes are
  // consumed.
  EXPECT_EQ(decode(12, hex({0, 0, 0, 0, 0}), "%n%08*{", &result, &single, kTrayFormat, kTrayTable), 5);
  EXPECT_EQ(single, nullptr) << "tag 00 leaves the record pointer null";
}

// Every prefix of a valid reply, and a few corruptions, must fail cleanly:
// nothing written, nothing leaked.
TEST(MarshalDecode, MalformedRepliesFailWithoutTouchingDestinations) {
  // Builds a reply of result 0, count 3, and the names "a", "bb" and a null entry.
  uint8_t* wire = nullptr;
  const char* names[3] = {"a", "bb", nullptr};
  int n = trpc_sprintf(12, 0, nullptr, &wire, "%n%0n%0@0*s", 0, 3, names, 1, 3);
  Bytes valid(wire, wire + n);
  meltrin_core_free(wire);
  // Every strict prefix, including the empty one, must fail. The sentinels show that nothing was
  // written, not even the result and count that lie before the cut.
  for (int cut = 0; cut < n; ++cut) {
    int32_t result = 77, count = 77;
    char** list = reinterpret_cast<char**>(0x10);
    Bytes part(valid.begin(), valid.begin() + cut);
    EXPECT_EQ(decode(12, part, "%n%0n%0@08*s", &result, &count, &list, 1, &count), TRPC_DECODE_MALFORMED) << cut;
    EXPECT_EQ(result, 77);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(list, reinterpret_cast<char**>(0x10));
  }
  struct Corrupt {
    const char* what;
    Bytes wire;
  } corrupt[] = {
      {"negative count", hex({0, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 4})},
      {"count beyond the payload", hex({0, 0, 0, 0, 5, 0x7F, 0xFF, 0xFF, 0xFF, 4, 5, 'a', 0})},
      {"string without NUL", hex({0, 0, 0, 0, 5, 0, 0, 0, 1, 4, 5, 'a', 'b'})},
  };
  // Each corruption keeps the leading result and count layout and breaks the count value or the
  // strings after it.
  for (const Corrupt& c : corrupt) {
    int32_t result = 77, count = 77;
    char** list = nullptr;
    EXPECT_EQ(decode(12, c.wire, "%n%0n%0@08*s", &result, &count, &list, 1, &count), TRPC_DECODE_MALFORMED) << c.what;
    // The count is decoded before the fault is found, yet it is still not written.
    EXPECT_EQ(count, 77) << c.what;
    EXPECT_EQ(list, nullptr) << c.what;
  }
}

}  // namespace
