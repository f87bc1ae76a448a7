#include "ppd/TextTable.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>

namespace {

// Eight bytes from the kernel's generator; the clock and an address when
// it cannot give them.
uint64_t FreshSeed() {
  uint64_t seed = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&seed);
  for (size_t got = 0; got < sizeof seed;) {
    const ssize_t n = getrandom(bytes + got, sizeof seed - got, 0);
    if (n > 0) {
      got += size_t(n);
    } else if (n < 0 && errno != EINTR) {
      int local = 0;
      return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             uint64_t(reinterpret_cast<uintptr_t>(&local));
    }
  }
  return seed;
}

}  // namespace

uint64_t ppdtext::DrawHashSeed() {
  // Each bundle has its own copy of this code, so the seed lives in the
  // process-wide registry: the first copy to ask draws it, the others read
  // it, and one that loses the race to register reads the winner's.
  long shared = 0;
  if (Gestalt(kHashSeedSelector, &shared) == noErr) return uint64_t(shared);
  const uint64_t drawn = FreshSeed();
  if (NewGestaltValue(kHashSeedSelector, long(drawn)) == noErr) return drawn;
  return Gestalt(kHashSeedSelector, &shared) == noErr ? uint64_t(shared) : drawn;
}
