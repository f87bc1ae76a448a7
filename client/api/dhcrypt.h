// Arithmetic of the key agreement: unsigned 64-bit numbers exchanged as
// hexadecimal text, the modular product and power, the prime test and the
// client's private exponent.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for any number text of this file, NUL included.
enum { MELTRIN_DH_TEXT = 24 };

// a <- a * b mod m by shift and add; exact when a, b < m < 2^63.
void meltrin_dhcrypt_M(uint64_t* a, uint64_t b, uint64_t m);
// Writes base^exponent mod modulus (three hexadecimal texts) as text into
// out (MELTRIN_DH_TEXT bytes).
void meltrin_dhcrypt_compute(const char* base, const char* exponent, const char* modulus, char* out);
// True when n passes trial division by 2, 3 and 5, 7, 11, 13, ... below the
// smallest power of two whose square reaches n.
bool meltrin_dhcrypt_isprime(uint64_t n);
// Writes the private exponent as "%lx" text into out (MELTRIN_DH_TEXT bytes):
// odd, at least 4137, and c and (c - 1) / 2 both pass the prime test.
void meltrin_dhcrypt_choose_large_prime(char* out);

// The exponent search from a given start value (the random part aside).
uint64_t meltrin_dhcrypt_exponent_from(uint32_t start);
// Reads a number text: leading characters below '0' are skipped, then every
// character counts as a hexadecimal digit; digits beyond 64 bits shift out.
uint64_t meltrin_dhcrypt_parse(const char* text);
// The text of a number: its bytes from the most significant, leading zero
// bytes skipped, two lower-case digits each ("00" for 0).
void meltrin_dhcrypt_render(uint64_t value, char* out);
