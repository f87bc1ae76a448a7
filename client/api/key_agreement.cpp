// The Diffie-Hellman exchange right after the banner.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "client/api/connection_state.h"
#include "client/api/dhcrypt.h"
#include "client/api/timing.h"
#include "client/api/transport.h"

namespace {

enum { kMaxDigits = 16, kMaxText = 32 };

// Reads one number text ending with "/": leading characters below "0" are
// skipped, as the number reader does, then 1 to 16 hexadecimal digits; the
// whole text at most 32 characters.
bool readNumber(trpc_connection_state* state, int byteTimeoutMs, trpc_cancel_watch* watch, char* out) {
  int n = 0;
  for (int read = 0;; ++read) {
    char c;
    if (read == kMaxText) return false;
    if (meltrin_sure_read(state, &c, 1, byteTimeoutMs, trpc_read_protection(state, -1), watch) != 1) return false;
    if (c == '/') break;
    if (n == 0 && static_cast<unsigned char>(c) < '0') continue;
    if (n == kMaxDigits || !std::isxdigit(static_cast<unsigned char>(c))) return false;
    out[n++] = c;
  }
  out[n] = '\0';
  return n > 0;
}

// The server's numbers must keep the modular product exact and the secret
// non-trivial: p odd below 2^63, 1 < g < p, 1 < B < p - 1.
bool acceptable(uint64_t g, uint64_t p, uint64_t b) {
  return (p & 1) != 0 && p < (uint64_t{1} << 63) && g > 1 && g < p && b > 1 && b < p - 1;
}

uint32_t low32(const char* hex) {
  uint32_t v = 0;
  for (const char* c = hex; *c != '\0'; ++c) {
    int d = std::isdigit(static_cast<unsigned char>(*c)) ? *c - '0' : (std::tolower(*c) - 'a' + 10);
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

}  // namespace

int meltrin_trpc_diffie_hellman_handshake(trpc_connection_state* state, trpc_cancel_watch* watch) {
  const int byteMs = trpc_timing_get().key_agreement_byte_ms;
  char g[kMaxDigits + 1], p[kMaxDigits + 1], b[kMaxDigits + 1];
  if (!readNumber(state, byteMs, watch, g) || !readNumber(state, byteMs, watch, p) ||
      !readNumber(state, byteMs, watch, b)) {
    return -1;
  }
  if (!acceptable(meltrin_dhcrypt_parse(g), meltrin_dhcrypt_parse(p), meltrin_dhcrypt_parse(b))) return -1;

  char exponent[MELTRIN_DH_TEXT], ours[MELTRIN_DH_TEXT], secret[MELTRIN_DH_TEXT];
  meltrin_dhcrypt_choose_large_prime(exponent);
  meltrin_dhcrypt_compute(g, exponent, p, ours);
  meltrin_dhcrypt_compute(b, exponent, p, secret);

  char message[MELTRIN_DH_TEXT + 1];
  int n = std::snprintf(message, sizeof message, "%s/", ours);
  if (meltrin_sure_write(state, message, static_cast<size_t>(n), trpc_write_protection(state, -1, TRPC_DATA_HEADER)) != 0) {
    return -1;
  }
  // The secret's text read as "%x": its low-order 32 bits.
  uint32_t seed = low32(secret);
  state->scrambler_in = seed;
  state->scrambler_out = seed;
  return 0;
}
