// The 32-bit scrambler: each protected byte steps the state once and is
// XORed with the low byte of the new state. Also the step sequence behind
// the keystreams' keys and input blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/api/scrambler_seed.h"

// s <- (s >> 1, arithmetic) + (s XOR (s << 1)), wrapping at 32 bits.
inline uint32_t meltrin_scrambler_step(uint32_t s) {
  uint32_t shifted = static_cast<uint32_t>(static_cast<int32_t>(s) >> 1);
  return shifted + (s ^ (s << 1));
}

// Protects (or unprotects) n bytes in place, advancing the state by n steps.
inline void meltrin_scramble(uint32_t* state, uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    *state = meltrin_scrambler_step(*state);
    bytes[i] ^= static_cast<uint8_t>(*state);
  }
}
