// The marshalling language of requests and replies, in the manner of the C
// formatted-I/O functions.
//
// A format is a sequence of items: '%', modifiers, one type letter.
//   Types: b (4 bytes, 1/0)  i (1 byte)  r (2 bytes)  n (4 bytes)  l (8 bytes)
//          f, d (from protocol 7: IEEE single/double, most significant byte
//          first; below 7: 64 bytes of "%.32g" text, NUL-padded)
//          s (bytes and NUL)  O (one byte: 9 present, 0 absent)
//          { (a nested record under its own format and offset table)
//   Modifiers: # (encrypt from protocol 12), 0 (nullable: a tag byte, 0 null,
//          5 scalar or string, 3 record, 4 array), @ (array through a
//          pointer), & (array in place), 8 (decoder allocates), * (one level
//          of indirection; repeatable).
// All integers go big-endian. Tags are never encrypted, nor are f and d
// items by the encoder. From protocol 10 every item is encrypted while the
// encrypt-all flag is set; from 12 only # items are; below 10 none is.
//
// Record descriptors: an offset table of pointer-sized entries (they may
// hold a nested format and table). Entry 0 is the record's size; then per
// item in format order:
//   scalar, string:  field offset
//   @ array:         offset of the pointer field, dimensions (1 or 2),
//                    offset of the count field, [second count]
//   & array:         offset of the storage, dimensions, count, [second count]
//   { record:        offset of the record (with *: of the pointer field),
//                    format, table
//   an array of {:   the array's entries, then the element format and table
//
// Top-level arguments, item by item:
//   encoder (trpc_sprintf, trpc_tally):
//     b i r n: int; l: int64_t; f d: double; s: const char*; O: int
//       (non-zero: present; pass `out != nullptr`, never a pointer)
//     with k stars a scalar or string takes a pointer, dereferenced k-1
//       times to the in-memory value (b, i: 1 byte; r: int16_t; n: int32_t;
//       l: int64_t; f: float; d: double; s: char*)
//     {: the record's address (with k stars: dereferenced k times), then
//       format and table
//     @ &: the array's storage, int dimensions, int counts..., and for an
//       array of { the element format and table. The encoder needs a '*'
//       in an array item: elements are reached by address.
//   decoder (trpc_sscanf): a destination pointer per item (may be null:
//     the item is skipped):
//     b i: uint8_t*; r: int16_t*; n: int32_t*; l: int64_t*; f: float*;
//       d: double*; s: char** (with 8 a new block is stored; without, the
//       text is copied into *dest, which must hold it)
//     O: void** object (null stored when absent), int32_t* is-null flag
//     {: without *: the record's storage; with *: the pointer field (with
//       8 a zero-filled block of the table's size is stored), then format
//       and table
//     @: the pointer field, int dimensions, int32_t* count (null: 0),
//       [int second count], and for an array of { format and table
//     &: the storage, int dimensions, int counts..., [format, table]
#pragma once

#include <cstddef>
#include <cstdint>

struct meltrin_fish;

typedef intptr_t trpc_table_entry;

enum { MAX_ARRAY_DIMS = 2, S_MAX_ARRAY_DIMS = 2 };
enum { TRPC_FLOAT_TEXT = 64 };
// Result of trpc_sscanf for a reply it cannot take apart.
enum { TRPC_DECODE_MALFORMED = -9 };

// Encodes the values into a new zero-filled block stored through *out (the
// caller frees it with meltrin_core_free). Returns the bytes written. The
// outgoing item keystream (may be null) is advanced by the encrypted bytes.
int trpc_sprintf(int version, int encrypt_all, meltrin_fish* keystream, uint8_t** out, const char* format, ...);

// trpc_sprintf into storage of the caller's that holds exactly what
// trpc_tally counted for these values (tally bytes): the bytes written.
int trpc_encode(int version, int encrypt_all, meltrin_fish* keystream, uint8_t* out, size_t tally,
                const char* format, ...);

// The exact number of bytes trpc_sprintf writes for these values. With a
// record base, the first variable argument is the record's offset table and
// the values come from the record.
int trpc_tally(int version, const char* format, const void* record_base, ...);

// Decodes payload[0, length) into the destinations. Returns the bytes
// consumed, or TRPC_DECODE_MALFORMED when the reply is cut short or
// inconsistent (a string without its NUL, a count below 0 or beyond what the
// remaining bytes can hold, f or d below protocol 7): then every block it
// allocated is freed and no destination has been written. Blocks allocated
// under '8' belong to the caller (meltrin_free).
int trpc_sscanf(int version, int encrypt_all, meltrin_fish* keystream, const uint8_t* payload, size_t length,
                const char* format, ...);
