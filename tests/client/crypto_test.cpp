/*
 * Checks the client's crypto helpers against values worked out by hand or by libgcrypt. Covered
 * are the scrambler step and byte scrambling, the modular product, power and hex text of the
 * Diffie-Hellman code, the prime test and exponent search, and the Twofish keystream. The
 * keystream check rebuilds the stream straight from libgcrypt, with key and block inputs drawn
 * from successive scrambler steps, and compares it byte by byte, including which buffer bytes the
 * client skips.
 */
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/api/dhcrypt.h"
#include "client/api/fish.h"
#include "client/api/scrambler.h"

namespace {

// The expected values follow next = (state shifted right by one with the sign bit copied in) +
// (state XOR state shifted left by one), in wrapping 32-bit arithmetic; for example 1 gives 0 + (1
// ^ 2) = 3.
TEST(Scrambler, StepMatchesTheArithmeticShiftFormula) {
  struct Case {
    uint32_t state;
    uint32_t next;
  } cases[] = {
      {0, 0},
      {1, 0 + (1 ^ 2)},
      {0x80000000u, 0xC0000000u + (0x80000000u ^ 0u)},  // sign bit shifts in
      {0xFFFFFFFFu, 0xFFFFFFFFu + (0xFFFFFFFFu ^ 0xFFFFFFFEu)},
      {0x12345678u, 0x091A2B3Cu + (0x12345678u ^ 0x2468ACF0u)},
  };
  for (const Case& c : cases) EXPECT_EQ(meltrin_scrambler_step(c.state), c.next) << std::hex << c.state;

  uint32_t state = 0x12345678u;
  uint8_t bytes[2] = {0xAA, 0x55};
  // Before each byte the state is stepped, and the byte is XORed with the low byte of the new
  // state; the state ends at the second step.
  meltrin_scramble(&state, bytes, 2);
  uint32_t s1 = meltrin_scrambler_step(0x12345678u);
  uint32_t s2 = meltrin_scrambler_step(s1);
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(0xAA ^ (s1 & 0xFF)));
  EXPECT_EQ(bytes[1], static_cast<uint8_t>(0x55 ^ (s2 & 0xFF)));
  EXPECT_EQ(state, s2);

  // Zero is a fixed point of the step, so a zero state leaves bytes unchanged; the seed must be
  // nonzero for scrambling to change anything.
  uint32_t zero = 0;
  uint8_t clear[3] = {1, 2, 3};
  meltrin_scramble(&zero, clear, 3);
  EXPECT_EQ(clear[0], 1);
  EXPECT_EQ(clear[2], 3);
  EXPECT_NE(kMeltrinScramblerSeed, 0u);
}

TEST(DhCrypt, ModularProductPowerAndText) {
  uint64_t a = 3;
  // M replaces a with a times b modulo m: 3 * 5 = 15, and 15 mod 7 = 1.
  meltrin_dhcrypt_M(&a, 5, 7);
  EXPECT_EQ(a, 1u);
  a = 0;
  meltrin_dhcrypt_M(&a, 123456, 1000003);
  EXPECT_EQ(a, 0u);
  // Near the top of the accepted range the sums must not wrap.
  const uint64_t p = (uint64_t{1} << 62) - 57;
  a = p - 1;
  // (p - 1) squared is 1 modulo p; the second case is checked against a 128-bit product.
  meltrin_dhcrypt_M(&a, p - 1, p);
  EXPECT_EQ(a, 1u);
  a = p - 2;
  meltrin_dhcrypt_M(&a, p - 3, p);
  EXPECT_EQ(a, static_cast<uint64_t>((static_cast<unsigned __int128>(p - 2) * (p - 3)) % p));

  char out[MELTRIN_DH_TEXT];
  // The arguments are hex texts: 2 to the power 0xa (10) modulo 0x3e8 (1000) is 1024 mod 1000 =
  // 24, written "18".
  meltrin_dhcrypt_compute("2", "a", "3e8", out);
  EXPECT_STREQ(out, "18");
  meltrin_dhcrypt_compute(" 2", "A", "3E8", out);  // leading blanks skipped, either case
  EXPECT_STREQ(out, "18");
  struct {
    uint64_t value;
    const char* text;
  } renders[] = {{0x1234, "1234"}, {0x123, "0123"}, {0xAB, "ab"}, {0, "00"},
                 {0x8000000000000000ull, "8000000000000000"}};
  for (auto& r : renders) {
    meltrin_dhcrypt_render(r.value, out);
    EXPECT_STREQ(out, r.text);
  }
  // Seventeen digits exceed 64 bits; the leading 1 is shifted out.
  EXPECT_EQ(meltrin_dhcrypt_parse("123456789abcdef01"), 0x23456789abcdef01ull) << "top digit shifts out";
}

TEST(DhCrypt, PrimeTestAndExponentSearch) {
  for (uint64_t n : {2ull, 3ull, 5ull, 7ull, 13ull, 4139ull, 1000003ull}) EXPECT_TRUE(meltrin_dhcrypt_isprime(n)) << n;
  for (uint64_t n : {4ull, 9ull, 25ull, 49ull, 121ull, 1000001ull}) EXPECT_FALSE(meltrin_dhcrypt_isprime(n)) << n;

  // From any start, including 0 and the largest value, the search must return an odd prime of at
  // least 4137 whose (c-1)/2 is also prime and, when above 3, not a multiple of 3.
  for (uint32_t start : {0u, 1u, 4135u, 0x10000000u, 0xFFFFFFFFu, 0x0ABCDEF0u, 12345u}) {
    uint64_t c = meltrin_dhcrypt_exponent_from(start);
    EXPECT_EQ(c % 2, 1u) << start;
    EXPECT_GE(c, 4137u) << start;
    EXPECT_TRUE(meltrin_dhcrypt_isprime(c) && meltrin_dhcrypt_isprime((c - 1) / 2)) << start;
    uint64_t half = (c - 1) / 2;
    EXPECT_FALSE(half > 3 && half % 3 == 0) << start;
  }
  char text[MELTRIN_DH_TEXT];
  meltrin_dhcrypt_choose_large_prime(text);
  EXPECT_EQ(std::string(text).find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_GE(std::stoull(text, nullptr, 16), 4137u);
}

// The keystream computed straight from libgcrypt: key and input words
// least-significant byte first, output reversed in groups of four.
std::vector<uint8_t> referenceBuffers(uint32_t seed, int buffers) {
  // Eight successive steps after the seed make the 32-byte key; every later 16-byte block takes
  // the next four steps.
  uint32_t s = seed;
  uint8_t key[32];
  for (int i = 0; i < 8; ++i) {
    s = meltrin_scrambler_step(s);
    std::memcpy(key + 4 * i, &s, 4);  // x86: little-endian
  }
  gcry_cipher_hd_t h;
  EXPECT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(h, key, 32), 0u);
  std::vector<uint8_t> out;
  // buffers * 16 blocks of 16 bytes makes each buffer 256 bytes long.
  for (int b = 0; b < buffers * 16; ++b) {
    uint8_t in[16], enc[16];
    for (int w = 0; w < 4; ++w) {
      s = meltrin_scrambler_step(s);
      std::memcpy(in + 4 * w, &s, 4);
    }
    gcry_cipher_encrypt(h, enc, 16, in, 16);
    for (int g = 0; g < 4; ++g) {
      for (int k = 3; k >= 0; --k) out.push_back(enc[4 * g + k]);
    }
  }
  gcry_cipher_close(h);
  return out;
}

TEST(Keystream, MatchesLibgcryptAndSkipsByteZeroOfTheFirstBuffer) {
  const uint32_t seed = 0xC0FFEE11u;
  meltrin_fish* fs = nullptr;
  ASSERT_EQ(meltrin_client_fish_init(&fs, seed), 0);
  ASSERT_NE(fs, nullptr);
  std::vector<uint8_t> ref = referenceBuffers(seed, 3);
  // Position 1 right after init means byte 0 of the first buffer is skipped.
  EXPECT_EQ(meltrin_fish_position(fs), 1);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(meltrin_fish_next_byte(fs), ref[i]) << i;
  EXPECT_EQ(meltrin_fish_position(fs), 256);
  // The second buffer is not skipped: its byte 0 comes out.
  EXPECT_EQ(meltrin_fish_next_byte(fs), ref[256]) << "the 256th byte is byte 0 of the second buffer";
  EXPECT_EQ(meltrin_fish_position(fs), 257);
  uint8_t block[300] = {};
  meltrin_fish_xor(fs, block, sizeof block);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(block[i], ref[257 + i]) << i;
  // Crossing into the third buffer hands out its byte 0 again.
  EXPECT_EQ(block[255], ref[512]);
  // 257 plus the 300 XORed bytes gives 557.
  EXPECT_EQ(meltrin_fish_position(fs), 512 + 1 + 300 - 256);
  meltrin_client_fish_free(fs);
  // Freeing a null state is accepted.
  meltrin_client_fish_free(nullptr);
}

}  // namespace
