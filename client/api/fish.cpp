#include "client/api/fish.h"

#include <gcrypt.h>

#include <mutex>
#include <new>

#include "client/api/meltrin_assert.h"
#include "client/api/scrambler.h"

struct meltrin_fish {
  gcry_cipher_hd_t cipher;
  uint32_t key[8];
  uint32_t step;
  uint8_t buffer[MELTRIN_FISH_BUFFER];
  int index;
  uint32_t integrity;
  int64_t counter;
};

void meltrin_fish_library_init() {
  static std::once_flag once;
  std::call_once(once, [] {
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

uint8_t meltrin_client_fish_crypt_buffer(meltrin_fish* fs) {
  for (int block = 0; block < MELTRIN_FISH_BUFFER / 16; ++block) {
    uint8_t in[16];
    for (int w = 0; w < 4; ++w) {
      fs->step = meltrin_scrambler_step(fs->step);
      putLittleEndian(in + 4 * w, fs->step);
    }
    uint8_t out[16];
    gcry_cipher_encrypt(fs->cipher, out, sizeof out, in, sizeof in);
    uint8_t* dst = fs->buffer + 16 * block;
    for (int g = 0; g < 4; ++g) {
      for (int b = 0; b < 4; ++b) dst[4 * g + b] = out[4 * g + 3 - b];
    }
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

uint8_t meltrin_fish_next_byte(meltrin_fish* fs) {
  if (fs->index < MELTRIN_FISH_BUFFER) return fs->buffer[fs->index++];
  uint8_t first = meltrin_client_fish_crypt_buffer(fs);
  fs->counter += MELTRIN_FISH_BUFFER;
  fs->index = 1;
  return first;
}

void meltrin_fish_xor(meltrin_fish* fs, uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) bytes[i] ^= meltrin_fish_next_byte(fs);
}

int64_t meltrin_fish_position(const meltrin_fish* fs) { return fs->counter + fs->index; }
