/*
 * Builds the keystream by passing successive scrambler states, as little-endian words, through
 * Twofish in ECB mode. Eight states make the 256-bit key, and the states after them make the
 * plaintext of each 256-byte block. next() refills on demand, and the constructor drops the first
 * byte, so position() starts at 1.
 */
#include "printserver/keystream.h"

#include <mutex>

namespace printserver {

uint32_t scramblerStep(uint32_t s) {
  int32_t half = static_cast<int32_t>(s) >> 1;  // arithmetic shift
  // Example: 1 steps to 0 + (1 ^ 2) = 3.
  return static_cast<uint32_t>(half) + (s ^ (s << 1));
}

static void littleEndian(uint32_t w, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(w >> (8 * i));
}

void initCrypto() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

Keystream::Keystream(uint32_t seed) : state_(seed) {
  initCrypto();
  uint8_t key[32];
  for (int i = 0; i < 8; ++i) {
    state_ = scramblerStep(state_);
    littleEndian(state_, key + 4 * i);
  }
  // If the cipher cannot be opened, ok() stays false.
  if (gcry_cipher_open(&cipher_, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0) != 0) return;
  ok_ = gcry_cipher_setkey(cipher_, key, sizeof key) == 0;
  // The very first byte of the stream is never used.
  refill();
  // handed_ is not advanced, so the skipped byte does not count in position().
  used_ = 1;
}

Keystream::~Keystream() {
  if (cipher_ != nullptr) gcry_cipher_close(cipher_);
}

void Keystream::refill() {
  uint8_t in[kBytes];
  for (int w = 0; w < kBytes / 4; ++w) {
    state_ = scramblerStep(state_);
    littleEndian(state_, in + 4 * w);
  }
  uint8_t out[kBytes];
  gcry_cipher_encrypt(cipher_, out, kBytes, in, kBytes);
  // Each 4-byte group of the cipher's output is used back to front.
  for (int i = 0; i < kBytes; ++i) block_[i] = out[(i & ~3) + 3 - (i & 3)];
  used_ = 0;
}

void Keystream::skipTo(int64_t target) {
  while (position() < target) next();
}

}  // namespace printserver
