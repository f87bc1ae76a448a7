// Keystreams: Twofish (libgcrypt, 256-bit key, ECB) over the
// scrambler's step sequence. A connection has up to three: incoming,
// outgoing and header. Used only under the connection's call lock or by its
// call queue; never shared between connections.
#pragma once

#include <cstddef>
#include <cstdint>

struct meltrin_fish;

enum { MELTRIN_FISH_BUFFER = 256, MELTRIN_FISH_INTEGRITY = 0x12345678 };

// Initialises libgcrypt once. Its first initialisation is not thread-safe:
// the process-wide set-up calls this before any connection exists.
void meltrin_fish_library_init();

// Creates a keystream from a 32-bit seed into *slot: 0, or -1 (slot null)
// when libgcrypt or memory fails. Byte 0 of the first buffer is never handed out.
int meltrin_client_fish_init(meltrin_fish** slot, uint32_t seed);
// Refills the buffer from the next 16 blocks; returns its byte 0.
uint8_t meltrin_client_fish_crypt_buffer(meltrin_fish* fs);
// Frees the keystream; null is ignored.
void meltrin_client_fish_free(meltrin_fish* fs);

// The next keystream byte.
uint8_t meltrin_fish_next_byte(meltrin_fish* fs);
// XORs n bytes in place with the next n keystream bytes.
void meltrin_fish_xor(meltrin_fish* fs, uint8_t* bytes, size_t n);
// Writes in[i] XOR the next keystream byte to out[i] until a result equals
// stop (included) or n bytes are done: the number of bytes done, which is
// how far the keystream advanced.
size_t meltrin_fish_xor_through(meltrin_fish* fs, const uint8_t* in, uint8_t* out, size_t n, uint8_t stop);
// XORs n bytes with the next n keystream bytes without advancing it (to
// look at bytes that are not taken yet).
void meltrin_fish_peek_xor(const meltrin_fish* fs, uint8_t* bytes, size_t n);
// Counter of refilled bytes plus the buffer index: what the request header
// carries from protocol version 11.
int64_t meltrin_fish_position(const meltrin_fish* fs);
