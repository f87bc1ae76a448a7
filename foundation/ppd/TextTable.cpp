#include "ppd/TextTable.h"

#include <sys/auxv.h>
#include <sys/random.h>

#include <chrono>
#include <cstring>

uint64_t ppdtext::DrawHashSeed() {
  // The kernel's random bytes for this process, which every copy reads
  // alike. Folded, not taken as they are: the C library keeps its own
  // secrets in them.
  if (const auto* bytes = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM))) {
    uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    return Mix(Mix(words[0] * 0x94D049BB133111EBull) ^ words[1]) * 0xBF58476D1CE4E5B9ull;
  }
  // Without them each copy draws its own.
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == ssize_t(sizeof seed)) return seed;
  int local = 0;
  return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         uint64_t(reinterpret_cast<uintptr_t>(&local));
}
