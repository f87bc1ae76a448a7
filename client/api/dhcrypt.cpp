/*
 * Key-agreement arithmetic on unsigned 64-bit values carried as hexadecimal text. Texts are parsed
 * into numbers, raised to a power by square and multiply, where each product uses the
 * shift-and-add modular multiply, and the result is rendered back to text. The private exponent
 * comes from a kernel-random start, or a clock start when no kernel randomness is available, and
 * is searched upward until it and its half-less-one both pass trial division.
 */
#include "client/api/dhcrypt.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

void meltrin_dhcrypt_M(uint64_t* a, uint64_t b, uint64_t m) {
  uint64_t x = *a;
  uint64_t y = b;
  uint64_t r = 0;
  // Each bit of a adds the current multiple of b, which is doubled mod m every round. For 3 * 5
  // mod 7: r = 5, y = 3, then r = 8 - 7 = 1, which is 15 mod 7.
  for (int i = 0; i < 64; ++i) {
    if (x & 1) {
      r += y;
      if (r >= m) r -= m;
    }
    x >>= 1;
    y <<= 1;
    if (y >= m) y -= m;
  }
  *a = r;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Anything else still counts as a digit, as the reader always did.
  return (static_cast<unsigned char>(c) - '0') & 0xF;
}

uint64_t meltrin_dhcrypt_parse(const char* text) {
  while (*text != '\0' && static_cast<unsigned char>(*text) < '0') ++text;
  uint64_t v = 0;
  for (; *text != '\0'; ++text) v = (v << 4) | static_cast<uint64_t>(hexDigit(*text));
  return v;
}

void meltrin_dhcrypt_render(uint64_t value, char* out) {
  static const char digits[] = "0123456789abcdef";
  int n = 0;
  bool started = false;
  for (int shift = 56; shift >= 0; shift -= 8) {
    unsigned byte = static_cast<unsigned>(value >> shift) & 0xFF;
    // Whole zero bytes are dropped, but a byte is always written as two digits, so 0x0abc renders
    // as "0abc". At most 16 digits are written.
    if (byte == 0 && !started) continue;
    started = true;
    out[n++] = digits[byte >> 4];
    out[n++] = digits[byte & 0xF];
  }
  if (!started) {
    out[n++] = '0';
    out[n++] = '0';
  }
  out[n] = '\0';
}

void meltrin_dhcrypt_compute(const char* base, const char* exponent, const char* modulus, char* out) {
  uint64_t b = meltrin_dhcrypt_parse(base);
  uint64_t e = meltrin_dhcrypt_parse(exponent);
  uint64_t m = meltrin_dhcrypt_parse(modulus);
  uint64_t result = 1;
  // All 64 exponent bits are walked whatever the exponent's size. The result starts at 1, so an
  // exponent of 0 gives "01".
  for (int i = 0; i < 64; ++i) {
    if (e & 1) meltrin_dhcrypt_M(&result, b, m);
    uint64_t square = b;
    meltrin_dhcrypt_M(&square, b, m);
    b = square;
    e >>= 1;
  }
  meltrin_dhcrypt_render(result, out);
}

bool meltrin_dhcrypt_isprime(uint64_t n) {
  uint64_t r = 1;
  while (r < (uint64_t{1} << 32) && r * r < n) r <<= 1;
  if (n % 2 == 0 && n > 2) return false;
  if (n % 3 == 0 && n > 3) return false;
  uint64_t step = 2;
  // The divisors run 5, 7, 11, 13, ..., stepping 2 then 4 in turn so that multiples of 2 and 3 are
  // skipped.
  for (uint64_t d = 5; d < r; d += step, step = 6 - step) {
    if (n % d == 0) return false;
  }
  return true;
}

uint64_t meltrin_dhcrypt_exponent_from(uint32_t start) {
  // Masked first, then raised: the candidate can never fall to 1.
  uint64_t value = start & 0x0FFFFFFFu;
  while (value < 4136) value += 4136;
  // For example, a start of 0 masks to 0, rises to 4136, and searching begins at 4137.
  uint64_t c = value | 1;
  while (!(meltrin_dhcrypt_isprime(c) && meltrin_dhcrypt_isprime((c - 1) / 2))) c += 2;
  return c;
}

static uint32_t randomStart() {
  uint32_t v = 0;
  for (;;) {
    ssize_t n = getrandom(&v, sizeof v, 0);
    if (n == static_cast<ssize_t>(sizeof v)) return v;
    // Only an interrupted call is retried; a short read or any other error goes to the clock.
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // No kernel randomness: fall back to the clock.
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint32_t>(ts.tv_nsec) ^ (static_cast<uint32_t>(ts.tv_sec) << 16);
}

void meltrin_dhcrypt_choose_large_prime(char* out) {
  std::snprintf(out, MELTRIN_DH_TEXT, "%lx", static_cast<unsigned long>(meltrin_dhcrypt_exponent_from(randomStart())));
}
