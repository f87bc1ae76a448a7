/*
 * Keystream source for a connection: a seed is stepped through the scrambler into a 256-bit
 * Twofish key and a starting step value. Each buffer is filled with further scrambler steps,
 * encrypted through libgcrypt in ECB mode and byte-swapped per 4-byte group. Bytes are handed out
 * in order by meltrin_fish_next_byte, meltrin_fish_xor and meltrin_fish_xor_through, each
 * refilling the buffer when it is used up. meltrin_fish_peek_xor reads ahead without moving the
 * stream, and index plus counter give the stream position.
 */
#include "client/api/fish.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "client/api/meltrin_assert.h"
#include "client/api/scrambler.h"

struct meltrin_fish {
  gcry_cipher_hd_t cipher;
  uint32_t key[8];
  // Scrambler state that each new buffer continues from.
  uint32_t step;
  uint8_t buffer[MELTRIN_FISH_BUFFER];
  // Next unused byte of buffer; a value of MELTRIN_FISH_BUFFER means the buffer is used up.
  int index;
  uint32_t integrity;
  // Bytes of all the buffers before the current one.
  int64_t counter;
};

void meltrin_fish_library_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    // libgcrypt is set up only if no one has finished initializing it already; call_once keeps
    // threads from doing this twice.
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

static void putLittleEndian(uint8_t* out, uint32_t w) {
  out[0] = static_cast<uint8_t>(w);
  out[1] = static_cast<uint8_t>(w >> 8);
  out[2] = static_cast<uint8_t>(w >> 16);
  out[3] = static_cast<uint8_t>(w >> 24);
}

// All 16 blocks of a buffer go through the cipher in one call (ECB takes
// them one by one); each 4-byte group of its output is used back to front.
uint8_t meltrin_client_fish_crypt_buffer(meltrin_fish* fs) {
  uint8_t in[MELTRIN_FISH_BUFFER];
  for (int w = 0; w < MELTRIN_FISH_BUFFER / 4; ++w) {
    // Advancing fs->step here makes each buffer pick up the sequence where the last one stopped.
    fs->step = meltrin_scrambler_step(fs->step);
    putLittleEndian(in + 4 * w, fs->step);
  }
  uint8_t out[MELTRIN_FISH_BUFFER];
  gcry_cipher_encrypt(fs->cipher, out, sizeof out, in, sizeof in);
  for (int g = 0; g < MELTRIN_FISH_BUFFER; g += 4) {
    uint32_t word;
    std::memcpy(&word, out + g, 4);
    word = __builtin_bswap32(word);
    std::memcpy(fs->buffer + g, &word, 4);
  }
  MELTRIN_ASSERT(fs->integrity == MELTRIN_FISH_INTEGRITY, "fs->magic==0x12345678");
  return fs->buffer[0];
}

int meltrin_client_fish_init(meltrin_fish** slot, uint32_t seed) {
  *slot = nullptr;
  meltrin_fish_library_init();
  auto* fs = new (std::nothrow) meltrin_fish{};
  if (fs == nullptr) return -1;
  fs->integrity = MELTRIN_FISH_INTEGRITY;
  uint32_t s = seed;
  uint8_t keyBytes[32];
  for (int i = 0; i < 8; ++i) {
    s = meltrin_scrambler_step(s);
    fs->key[i] = s;
    putLittleEndian(keyBytes + 4 * i, s);
  }
  fs->step = s;
  if (gcry_cipher_open(&fs->cipher, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0) != 0) {
    delete fs;
    return -1;
  }
  if (gcry_cipher_setkey(fs->cipher, keyBytes, sizeof keyBytes) != 0) {
    gcry_cipher_close(fs->cipher);
    delete fs;
    return -1;
  }
  // The first buffer is made at once and its byte 0 is passed over, so the first byte handed out
  // is byte 1 and the position starts at 1.
  meltrin_client_fish_crypt_buffer(fs);
  fs->index = 1;
  fs->counter = 0;
  *slot = fs;
  return 0;
}

void meltrin_client_fish_free(meltrin_fish* fs) {
  if (fs == nullptr) return;
  gcry_cipher_close(fs->cipher);
  delete fs;
}

// Refills an exhausted buffer: the next byte is then byte 0 of the new one.
static void refillWhenUsed(meltrin_fish* fs) {
  if (fs->index < MELTRIN_FISH_BUFFER) return;
  meltrin_client_fish_crypt_buffer(fs);
  fs->counter += MELTRIN_FISH_BUFFER;
  fs->index = 0;
}

uint8_t meltrin_fish_next_byte(meltrin_fish* fs) {
  refillWhenUsed(fs);
  return fs->buffer[fs->index++];
}

void meltrin_fish_xor(meltrin_fish* fs, uint8_t* bytes, size_t n) {
  while (n > 0) {
    refillWhenUsed(fs);
    // A run never crosses the end of the buffer; the next pass refills the buffer before
    // continuing.
    size_t run = std::min(n, static_cast<size_t>(MELTRIN_FISH_BUFFER - fs->index));
    const uint8_t* key = fs->buffer + fs->index;
    size_t i = 0;
    // Eight bytes at a time through memcpy, so neither pointer needs alignment.
    for (; i + 8 <= run; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, bytes + i, 8);
      std::memcpy(&b, key + i, 8);
      a ^= b;
      std::memcpy(bytes + i, &a, 8);
    }
    for (; i < run; ++i) bytes[i] ^= key[i];
    fs->index += static_cast<int>(run);
    bytes += run;
    n -= run;
  }
}

size_t meltrin_fish_xor_through(meltrin_fish* fs, const uint8_t* in, uint8_t* out, size_t n, uint8_t stop) {
  for (size_t i = 0; i < n; ++i) {
    refillWhenUsed(fs);
    out[i] = in[i] ^ fs->buffer[fs->index++];
    // Returns the count up to and including the first output byte equal to stop; keystream is used
    // only for those bytes.
    if (out[i] == stop) return i + 1;
  }
  return n;
}

void meltrin_fish_peek_xor(const meltrin_fish* fs, uint8_t* bytes, size_t n) {
  // A copy runs ahead; it shares the key schedule, which ECB does not change.
  meltrin_fish ahead = *fs;
  meltrin_fish_xor(&ahead, bytes, n);
}

// After init this is 1; each refill adds the buffer size to counter and resets index to 0.
int64_t meltrin_fish_position(const meltrin_fish* fs) { return fs->counter + fs->index; }
