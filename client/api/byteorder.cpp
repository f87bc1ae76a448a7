/*
 * Converts integers, and the bit patterns of floats and doubles, between host order and the wire's
 * big-endian order. Every conversion asks trpc_endianness, which probes the byte layout once and
 * caches it. The to-wire and from-wire directions share one body, since swapping bytes twice
 * restores the value.
 */
#include "client/api/byteorder.h"

#include <cstdio>
#include <cstring>

int trpc_endianness() {
  static const int cached = [] {
    uint32_t probe = 0x01020304;
    uint8_t b[4];
    std::memcpy(b, &probe, 4);
    if (b[0] == 1 && b[1] == 2 && b[2] == 3 && b[3] == 4) return 1;
    if (b[0] == 4 && b[1] == 3 && b[2] == 2 && b[3] == 1) return 0;
    std::fprintf(stderr, "trpc: ERROR: unknown endianness: %2x %2x %2x %2x\n", b[0], b[1], b[2], b[3]);
    // An unrecognised layout is reported, then treated as little-endian, so every conversion swaps
    // bytes.
    return 0;
  }();
  return cached;
}

uint32_t trpc_htonl(uint32_t v) { return trpc_endianness() ? v : __builtin_bswap32(v); }
uint32_t trpc_ntohl(uint32_t v) { return trpc_htonl(v); }
uint16_t trpc_htons(uint16_t v) { return trpc_endianness() ? v : __builtin_bswap16(v); }
uint16_t trpc_ntohs(uint16_t v) { return trpc_htons(v); }
uint64_t trpc_htonll(uint64_t v) { return trpc_endianness() ? v : __builtin_bswap64(v); }
uint64_t trpc_ntohll(uint64_t v) { return trpc_htonll(v); }

// The float's bits are copied, not converted numerically, so its exact pattern goes out in
// big-endian order.
uint32_t h_htonf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return trpc_htonl(bits);
}
float h_ntohf(uint32_t wire) {
  uint32_t bits = trpc_ntohl(wire);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
uint64_t h_htond(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return trpc_htonll(bits);
}
double h_ntohd(uint64_t wire) {
  uint64_t bits = trpc_ntohll(wire);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
