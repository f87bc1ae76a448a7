// Reading format items, shared by the encoder, the size pass and the decoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/api/marshal.h"

struct trpc_item {
  char type;          // b i r n l f d s O {
  bool encrypt;       // '#'
  int zeros;          // '0' count: the first makes the item nullable
  bool pointer_array; // '@'
  bool inplace_array; // '&'
  bool allocate;      // '8'
  int stars;          // '*' count
  const char* begin;  // the '%'
  const char* end;    // one past the type letter

  bool nullable() const { return zeros > 0; }
  bool is_array() const { return pointer_array || inplace_array; }
};

// Parses the item at p. Anything but a well-formed item stops the process;
// `who` names the caller in the diagnostic.
trpc_item trpc_parse_item(const char* format, const char* p, const char* who);

// The element format of an array item: the item without its @ or & and its
// first 0. out must hold at least 32 bytes.
void trpc_element_format(const trpc_item& array, char* out, size_t cap);

// In-memory size of one value of the type ('{': the table's entry 0).
size_t trpc_memory_size(char type, const trpc_table_entry* table);

// Whether the item's data bytes are encrypted under these settings.
bool trpc_item_encrypted(const trpc_item& item, int version, int encrypt_all, const meltrin_fish* keystream);

// Wire size of a float or double item at this version.
inline size_t trpc_real_wire_size(char type, int version) {
  if (version < 7) return TRPC_FLOAT_TEXT;
  return type == 'f' ? 4 : 8;
}

// Wire size of a fixed-size scalar (b i r n l; f d see above).
size_t trpc_scalar_wire_size(char type, int version);

#include <cstdarg>

// Where the items of one format find their values or destinations: the
// argument list (top level), a record through its offset table, or one
// array element (whose record format and table, if any, come with it).
struct trpc_source {
  enum Kind { ARGS, RECORD, ELEMENT } kind;
  va_list* ap;
  uint8_t* base;                   // RECORD
  const trpc_table_entry* table;   // RECORD
  int index;                       // RECORD: next table entry
  uint8_t* element;                // ELEMENT
  const char* element_format;      // ELEMENT of '{'
  const trpc_table_entry* element_table;

  static trpc_source args(va_list* ap) { return {ARGS, ap, nullptr, nullptr, 0, nullptr, nullptr, nullptr}; }
  static trpc_source record(const void* base, const trpc_table_entry* table) {
    return {RECORD, nullptr, static_cast<uint8_t*>(const_cast<void*>(base)), table, 1, nullptr, nullptr, nullptr};
  }
  static trpc_source element_at(uint8_t* e, const char* fmt, const trpc_table_entry* table) {
    return {ELEMENT, nullptr, nullptr, nullptr, 0, e, fmt, table};
  }

  // The item's place: the next pointer argument, the field at the next
  // table offset, or the element itself.
  uint8_t* place();
  // A number: the next int argument or the next table entry.
  long number();
  // A nested format and table: the next two arguments or table entries, or
  // the element's.
  void nested(const char** format, const trpc_table_entry** table);
  // The first count of an '@' array: a pointer argument, or the field at the
  // next table offset.
  uint8_t* count_place();
};

// Follows n pointers from p, stopping at null.
inline const uint8_t* trpc_follow(const uint8_t* p, int n) {
  for (; n > 0 && p != nullptr; --n) p = *reinterpret_cast<const uint8_t* const*>(p);
  return p;
}

// The shape of an array item as its source describes it.
struct trpc_array_shape {
  int dims;
  long counts[MAX_ARRAY_DIMS];
  const char* record_format;
  const trpc_table_entry* record_table;
  long elements() const { return dims == 2 ? counts[0] * counts[1] : counts[0]; }
};
