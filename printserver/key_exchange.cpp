/*
 * Runs the server's half of a Diffie-Hellman style agreement. It picks a random secret exponent
 * and sends generator, modulus and its public value as slash-terminated hex. It then reads the
 * client's value up to its slash and reseeds the channel with the low 32 bits of the shared power.
 */
#include "printserver/key_exchange.h"

#include <cstdio>
#include <random>

namespace printserver {

uint64_t powerModulo(uint64_t base, uint64_t exponent, uint64_t modulus) {
  // 128-bit intermediates keep a product of two values below the modulus from overflowing; base 5,
  // exponent 3, modulus 7 gives 6.
  unsigned __int128 result = 1, b = base % modulus;
  while (exponent > 0) {
    if (exponent & 1) result = result * b % modulus;
    b = b * b % modulus;
    exponent >>= 1;
  }
  return static_cast<uint64_t>(result);
}

std::string hexText(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
  return text;
}

bool exchangeKeys(Channel& channel, const KeyExchangeSettings& s) {
  std::random_device random;
  // Falls in 2..modulus-2.
  uint64_t secretExponent = ((uint64_t{random()} << 32) | random()) % (s.modulus - 3) + 2;
  uint64_t ours = powerModulo(s.generator, secretExponent, s.modulus);
  std::string numbers = s.rawNumbers.empty()
                            ? hexText(s.generator) + "/" + hexText(s.modulus) + "/" + hexText(ours) + "/"
                            : s.rawNumbers;
  if (!channel.write(numbers)) return false;
  std::string theirs;
  for (;;) {
    uint8_t c;
    if (channel.readByte(&c, Channel::kHeader, 64000) != 1) return false;
    if (c == '/') break;
    // The client's number may hold at most 33 characters before its slash.
    if (theirs.size() > 32) return false;
    theirs.push_back(static_cast<char>(c));
  }
  uint64_t a = 0;
  if (std::sscanf(theirs.c_str(), "%llx", reinterpret_cast<unsigned long long*>(&a)) != 1) return false;
  channel.reseed(static_cast<uint32_t>(powerModulo(a, secretExponent, s.modulus)));
  return true;
}

}  // namespace printserver
