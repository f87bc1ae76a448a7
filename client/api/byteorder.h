// Host <-> big-endian conversions of the wire, for integers and for the bit
// patterns of floats and doubles.
#pragma once

#include <cstdint>

// 1 big-endian, 0 little-endian; probed once by the layout of a 32-bit value.
int trpc_endianness();

uint32_t trpc_htonl(uint32_t v);
uint32_t trpc_ntohl(uint32_t v);
uint16_t trpc_htons(uint16_t v);
uint16_t trpc_ntohs(uint16_t v);
uint64_t trpc_htonll(uint64_t v);
uint64_t trpc_ntohll(uint64_t v);
uint32_t h_htonf(float v);
float h_ntohf(uint32_t wire);
uint64_t h_htond(double v);
double h_ntohd(uint64_t wire);

// Big-endian loads and stores on byte buffers.
inline void trpc_put_be(uint8_t* out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[i] = static_cast<uint8_t>(v);
}
inline uint64_t trpc_get_be(const uint8_t* in, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | in[i];
  return v;
}
