// The server's half of the key agreement.
#pragma once

#include <cstdint>
#include <string>

#include "printserver/channel.h"

namespace printserver {

struct KeyExchangeSettings {
  uint64_t generator = 5;
  uint64_t modulus = (uint64_t{1} << 62) - 57;  // a prime below 2^63
  // Sent instead of "g/p/B/" when not empty (to test the client's checks).
  std::string rawNumbers;
};

// Sends g, p and B, reads A, and reseeds both scramblers with the low 32
// bits of the shared secret. False when A does not come.
bool exchangeKeys(Channel& channel, const KeyExchangeSettings& settings);

// Hexadecimal text without leading zeros ("0" for 0).
std::string hexText(uint64_t v);
uint64_t powerModulo(uint64_t base, uint64_t exponent, uint64_t modulus);

}  // namespace printserver
