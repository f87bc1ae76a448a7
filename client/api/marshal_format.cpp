/*
 * Parses format items, each a '%', then any of the modifiers # 0 @ & 8 *, then one type letter,
 * and answers what the encoder asks of an item: its element format, its memory and wire sizes, and
 * whether it is encrypted. trpc_source's methods hand out the next value place, number or nested
 * format from the argument list, from a record's offset table or from an array element. Each ARGS
 * or RECORD call consumes arguments or table entries, so callers must make them in format order.
 */
#include "client/api/marshal_format.h"

#include <cstdio>
#include <cstring>

#include "client/api/meltrin_assert.h"

// strchr would match the string's terminator, so '\0' is excluded explicitly.
static bool isType(char c) { return c != '\0' && std::strchr("birnlfdsO{", c) != nullptr; }

trpc_item trpc_parse_item(const char* format, const char* p, const char* who) {
  if (*p != '%') {
    std::fprintf(stderr, "- %s: unknown fmt character: %c (%s)[%d] -", who, *p, format,
                 static_cast<int>(p - format));
    MELTRIN_ASSERT(false, "format item must start with %");
  }
  trpc_item it{};
  it.begin = p++;
  // Modifiers may come in any order and may repeat: "%#0**n" gives encrypt, one zero, two stars
  // and type n.
  for (;; ++p) {
    switch (*p) {
      case '#': it.encrypt = true; continue;
      case '0': ++it.zeros; continue;
      case '@': MELTRIN_ASSERT(!it.is_array(), "one array modifier per item"); it.pointer_array = true; continue;
      case '&': MELTRIN_ASSERT(!it.is_array(), "one array modifier per item"); it.inplace_array = true; continue;
      case '8': it.allocate = true; continue;
      case '*': ++it.stars; continue;
      default: break;
    }
    break;
  }
  if (!isType(*p)) {
    std::fprintf(stderr, "- %s: unknown fmt character: %c (%s)[%d] -", who, *p, format,
                 static_cast<int>(p - format));
    MELTRIN_ASSERT(false, "unknown format type");
  }
  it.type = *p;
  it.end = p + 1;
  return it;
}

void trpc_element_format(const trpc_item& array, char* out, size_t cap) {
  size_t n = 0;
  bool zeroRemoved = false;
  for (const char* p = array.begin; p < array.end; ++p) {
    if (*p == '@' || *p == '&') continue;
    // Only the first 0 is dropped, so "%00&n" yields "%0n", an element that is still nullable.
    if (*p == '0' && !zeroRemoved) {
      zeroRemoved = true;
      continue;
    }
    MELTRIN_ASSERT(n + 1 < cap, "element format too long");
    out[n++] = *p;
  }
  out[n] = '\0';
}

size_t trpc_memory_size(char type, const trpc_table_entry* table) {
  switch (type) {
    case 'b':
    case 'i': return 1;
    case 'r': return 2;
    case 'n': return 4;
    case 'l': return 8;
    case 'f': return 4;
    case 'd': return 8;
    case 's': return sizeof(char*);
    case '{':
      MELTRIN_ASSERT(table != nullptr, "record offset table");
      // Entry 0 of a record's offset table is the record's size; its field entries follow it.
      return static_cast<size_t>(table[0]);
    default: meltrin_assert_fail("element type outside the table", __FILE__, __LINE__);
  }
}

size_t trpc_scalar_wire_size(char type, int version) {
  switch (type) {
    case 'b': return 4;
    case 'i': return 1;
    case 'r': return 2;
    case 'n': return 4;
    case 'l': return 8;
    case 'f':
    case 'd': return trpc_real_wire_size(type, version);
    default: meltrin_assert_fail("not a scalar type", __FILE__, __LINE__);
  }
}

bool trpc_item_encrypted(const trpc_item& item, int version, int encrypt_all, const meltrin_fish* keystream) {
  if (keystream == nullptr) return false;
  // encrypt_all applies from version 10 and '#' from version 12, so at version 11 a '#' item
  // without encrypt_all stays plain.
  if (encrypt_all && version > 9) return true;
  return item.encrypt && version >= 12;
}

uint8_t* trpc_source::place() {
  switch (kind) {
    case ARGS: return static_cast<uint8_t*>(va_arg(*ap, void*));
    // Each RECORD call takes the next table entry as an offset and advances index.
    case RECORD: return base + table[index++];
    case ELEMENT: return element;
  }
  return nullptr;
}

long trpc_source::number() {
  if (kind == ARGS) return va_arg(*ap, int);
  MELTRIN_ASSERT(kind == RECORD, "arrays of arrays are not supported");
  return static_cast<long>(table[index++]);
}

void trpc_source::nested(const char** format, const trpc_table_entry** nestedTable) {
  switch (kind) {
    case ARGS:
      *format = va_arg(*ap, const char*);
      *nestedTable = va_arg(*ap, const trpc_table_entry*);
      break;
    // Two consecutive entries hold the nested format and table as pointer-sized values.
    case RECORD:
      *format = reinterpret_cast<const char*>(table[index++]);
      *nestedTable = reinterpret_cast<const trpc_table_entry*>(table[index++]);
      break;
    case ELEMENT:
      *format = element_format;
      *nestedTable = element_table;
      break;
  }
  MELTRIN_ASSERT(*format != nullptr && *nestedTable != nullptr, "record format and offset table");
}

uint8_t* trpc_source::count_place() {
  if (kind == ARGS) return static_cast<uint8_t*>(va_arg(*ap, void*));
  MELTRIN_ASSERT(kind == RECORD, "arrays of arrays are not supported");
  return base + table[index++];
}
