// The server's side of a keystream: Twofish (libgcrypt) over the
// scrambler's step sequence, handed out without its very first byte.
#pragma once

#include <gcrypt.h>

#include <cstdint>

namespace printserver {

// Initialises libgcrypt once; not thread-safe the first time, so the server
// calls it before it starts its threads.
void initCrypto();

// One step of the protocol's 32-bit scrambler.
uint32_t scramblerStep(uint32_t s);

class Keystream {
 public:
  explicit Keystream(uint32_t seed);
  ~Keystream();
  Keystream(const Keystream&) = delete;
  Keystream& operator=(const Keystream&) = delete;

  bool ok() const { return ok_; }
  uint8_t next() {
    if (used_ == kBytes) refill();
    ++handed_;
    return block_[used_++];
  }
  // What the client calls the keystream position: 1 + bytes handed out.
  int64_t position() const { return 1 + handed_; }
  // Hands out bytes until position() reaches target.
  void skipTo(int64_t target);

 private:
  // Made 16 blocks at a time: one cipher call for a request's header.
  static constexpr int kBytes = 256;
  void refill();

  gcry_cipher_hd_t cipher_ = nullptr;
  bool ok_ = false;
  uint32_t state_;
  uint8_t block_[kBytes];
  int used_ = kBytes;  // bytes of block_ already taken
  int64_t handed_ = 0;
};

}  // namespace printserver
