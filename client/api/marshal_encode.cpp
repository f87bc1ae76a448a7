// The encoder and its size pass: one walk over the format, writing or only
// counting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/api/byteorder.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/marshal_format.h"
#include "client/api/meltrin_assert.h"

namespace {

// Markers written before nullable items, never encrypted: kTagNull for an absent value, a kind tag
// when present; %O items write kPresent or kTagNull.
enum : uint8_t { kTagNull = 0, kTagScalar = 5, kTagRecord = 3, kTagArray = 4, kPresent = 9 };

// Writes into a bounded buffer, or only counts when it has none. Bytes past
// the end are counted, never written.
class Writer {
 public:
  Writer(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void tag(uint8_t t) { put(&t, 1, nullptr); }

  // Data bytes, XORed with the keystream when one is given (never while
  // counting). The keystream advances by n bytes even where they do not fit.
  void put(const uint8_t* bytes, size_t n, meltrin_fish* keystream) {
    // With no buffer the Writer only counts: nothing is copied or XORed, but length_ still grows,
    // so both passes reach the same length.
    if (buffer_ != nullptr) {
      // Example: capacity 10, length 8, n 5: two bytes are stored and XORed, the keystream skips
      // three more, length becomes 13 and stored() gives 10.
      size_t fits = length_ < capacity_ ? std::min(n, capacity_ - length_) : 0;
      std::memcpy(buffer_ + length_, bytes, fits);
      if (keystream != nullptr) {
        meltrin_fish_xor(keystream, buffer_ + length_, fits);
        for (size_t i = fits; i < n; ++i) meltrin_fish_next_byte(keystream);
      }
    }
    length_ += n;
  }

  size_t length() const { return length_; }
  size_t stored() const { return length_ < capacity_ ? length_ : capacity_; }

 private:
  uint8_t* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

struct Value {
  int64_t integer = 0;
  double real = 0;
};

// Sign-extends r, n and l; b and i are read as one unsigned byte. A null place reads as zero, so a
// missing pointer encodes as 0.
Value readMemory(char type, const uint8_t* p) {
  Value v;
  if (p == nullptr) return v;
  switch (type) {
    case 'b':
    case 'i': v.integer = p[0]; break;
    case 'r': { int16_t x; std::memcpy(&x, p, 2); v.integer = x; break; }
    case 'n': { int32_t x; std::memcpy(&x, p, 4); v.integer = x; break; }
    case 'l': { int64_t x; std::memcpy(&x, p, 8); v.integer = x; break; }
    case 'f': { float x; std::memcpy(&x, p, 4); v.real = x; break; }
    case 'd': { double x; std::memcpy(&x, p, 8); v.real = x; break; }
    default: MELTRIN_ASSERT(false, "element type outside the table");
  }
  return v;
}

// Pointers to follow from an item's place to its value: a record field
// holds the value (or pointers to it); an argument or element place is
// already one pointer away.
int derefs(const trpc_source& src, const trpc_item& it) {
  // Example: "%*n" as a record field follows one pointer, the field holding a pointer to the int;
  // as an argument it follows none.
  return src.kind == trpc_source::RECORD ? it.stars : it.stars - 1;
}

class Encoder {
 public:
  Encoder(int version, int encryptAll, meltrin_fish* keystream, Writer* out)
      : version_(version), encryptAll_(encryptAll), keystream_(keystream), out_(out) {}

  // Items consume their arguments or table entries from src in format order, so the format must
  // match what the caller passes or lays out.
  void format(const char* fmt, trpc_source& src) {
    for (const char* p = fmt; *p != '\0';) {
      trpc_item it = trpc_parse_item(fmt, p, "trpc_sprintf");
      item(it, src);
      p = it.end;
    }
  }

 private:
  void item(const trpc_item& it, trpc_source& src) {
    // Chosen per item; array elements choose again from their element item, which keeps the '#'.
    meltrin_fish* ks = trpc_item_encrypted(it, version_, encryptAll_, keystream_) ? keystream_ : nullptr;
    if (it.is_array()) return array(it, src, ks);
    switch (it.type) {
      case 'O': return marker(src);
      case '{': return record(it, src);
      case 's': return string(it, src, ks);
      default: return scalar(it, src, ks);
    }
  }

  void marker(trpc_source& src) {
    MELTRIN_ASSERT(src.kind == trpc_source::ARGS, "%O does not appear in records");
    // Consumes one int argument; no value bytes follow the marker.
    out_->tag(va_arg(*src.ap, int) != 0 ? kPresent : kTagNull);
  }

  Value fetch(const trpc_item& it, trpc_source& src) {
    // Passed by value: chars and shorts arrive promoted to int and floats to double, so only l and
    // f/d need other va_arg types.
    if (src.kind == trpc_source::ARGS && it.stars == 0) {
      Value v;
      if (it.type == 'l') {
        v.integer = va_arg(*src.ap, long long);
      } else if (it.type == 'f' || it.type == 'd') {
        v.real = va_arg(*src.ap, double);
      } else {
        v.integer = va_arg(*src.ap, int);
      }
      return v;
    }
    return readMemory(it.type, trpc_follow(src.place(), derefs(src, it)));
  }

  void scalar(const trpc_item& it, trpc_source& src, meltrin_fish* ks) {
    Value v = fetch(it, src);
    if (it.nullable()) out_->tag(kTagScalar);
    uint8_t wire[TRPC_FLOAT_TEXT] = {};
    size_t n = trpc_scalar_wire_size(it.type, version_);
    switch (it.type) {
      // b is one byte in memory but four on the wire, 0 or 1 from its low byte; other types send
      // their low n bytes big-endian, so an r of -2 becomes FF FE.
      case 'b': trpc_put_be(wire, (v.integer & 0xFF) != 0 ? 1 : 0, 4); break;
      case 'f':
      case 'd': return real(it.type, v.real);  // never encrypted
      default: trpc_put_be(wire, static_cast<uint64_t>(v.integer), static_cast<int>(n)); break;
    }
    out_->put(wire, n, ks);
  }

  void real(char type, double value) {
    uint8_t wire[TRPC_FLOAT_TEXT] = {};
    // Rounded to float first so the text or bits show the float's value rather than its widened
    // double.
    if (type == 'f') value = static_cast<float>(value);
    // Before version 7 the number goes as text in a fixed TRPC_FLOAT_TEXT-byte field, zero-padded
    // after the digits; from version 7 as IEEE bits, big-endian.
    if (version_ < 7) {
      char text[TRPC_FLOAT_TEXT] = {};
      std::snprintf(text, sizeof text, "%.32g", value);
      for (char& c : text) {
        // snprintf follows the locale, which may write a comma as the decimal separator.
        if (c == ',') c = '.';
      }
      std::memcpy(wire, text, sizeof text);
    } else if (type == 'f') {
      uint32_t bits;
      float f = static_cast<float>(value);
      std::memcpy(&bits, &f, 4);
      trpc_put_be(wire, bits, 4);
    } else {
      uint64_t bits;
      std::memcpy(&bits, &value, 8);
      trpc_put_be(wire, bits, 8);
    }
    out_->put(wire, trpc_real_wire_size(type, version_), nullptr);
  }

  void string(const trpc_item& it, trpc_source& src, meltrin_fish* ks) {
    const char* text;
    if (src.kind == trpc_source::ARGS && it.stars == 0) {
      text = va_arg(*src.ap, const char*);
    } else {
      const uint8_t* p = trpc_follow(src.place(), derefs(src, it));
      text = p == nullptr ? nullptr : *reinterpret_cast<char* const*>(p);
    }
    // A null string writes only kTagNull, and only when nullable; otherwise the characters and the
    // terminating NUL go out, 3 bytes for "ab".
    if (text == nullptr) {
      if (it.nullable()) out_->tag(kTagNull);
      return;
    }
    if (it.nullable()) out_->tag(kTagScalar);
    out_->put(reinterpret_cast<const uint8_t*>(text), std::strlen(text) + 1, ks);
  }

  void record(const trpc_item& it, trpc_source& src) {
    // An element place is the record itself, one pointer closer than an argument or field.
    int follow = src.kind == trpc_source::ELEMENT ? it.stars - 1 : it.stars;
    const uint8_t* rec = trpc_follow(src.place(), follow);
    const char* fmt;
    const trpc_table_entry* table;
    // Read even for a null record, keeping the source in step for the items that follow.
    src.nested(&fmt, &table);
    if (rec == nullptr) {
      if (it.nullable()) out_->tag(kTagNull);
      return;
    }
    if (it.nullable()) out_->tag(kTagRecord);
    // The inner source starts at table entry 1; entry 0 is the record size.
    trpc_source inner = trpc_source::record(rec, table);
    format(fmt, inner);
  }

  void array(const trpc_item& it, trpc_source& src, meltrin_fish* ks) {
    MELTRIN_ASSERT(it.stars >= 1, "array item without * given to the encoder");
    uint8_t* place = src.place();
    bool throughField = src.kind == trpc_source::RECORD && it.pointer_array;
    const uint8_t* storage = throughField ? *reinterpret_cast<uint8_t* const*>(place) : place;
    trpc_array_shape shape{};
    shape.dims = static_cast<int>(src.number());
    MELTRIN_ASSERT(shape.dims >= 1 && shape.dims <= MAX_ARRAY_DIMS, "array dimensions");
    if (throughField) {
      int32_t count;
      // A field array's first count is a 32-bit field of the record; a second dimension's count is
      // a table entry.
      std::memcpy(&count, src.count_place(), 4);
      shape.counts[0] = count;
      if (shape.dims == 2) shape.counts[1] = src.number();
    } else {
      for (int d = 0; d < shape.dims; ++d) shape.counts[d] = src.number();
    }
    if (it.type == '{') src.nested(&shape.record_format, &shape.record_table);
    if (storage == nullptr) {
      if (it.nullable()) out_->tag(kTagNull);
      return;
    }
    if (it.nullable()) out_->tag(kTagArray);
    long total = shape.elements() > 0 ? shape.elements() : 0;
    // Byte arrays of one dimension are copied straight, since an i element is one byte both in
    // memory and on the wire.
    if (shape.dims == 1 && it.type == 'i' && it.stars == 1) {
      out_->put(storage, static_cast<size_t>(total), ks);
      return;
    }
    char elementFormat[32];
    // Example: "%00@*{" gives "%0*{": each element is still nullable and is the record itself.
    trpc_element_format(it, elementFormat, sizeof elementFormat);
    trpc_item element = trpc_parse_item(elementFormat, elementFormat, "trpc_sprintf");
    // Elements with two or more stars are pointers; others sit their memory size apart, 4 bytes
    // for n.
    size_t step = it.stars >= 2 ? sizeof(void*) : trpc_memory_size(it.type, shape.record_table);
    for (long e = 0; e < total; ++e) {
      trpc_source es = trpc_source::element_at(const_cast<uint8_t*>(storage) + e * step, shape.record_format,
                                               shape.record_table);
      item(element, es);
    }
  }

  int version_;
  int encryptAll_;
  meltrin_fish* keystream_;
  Writer* out_;
};

// No keystream here, because XOR does not change lengths.
size_t countBytes(int version, const char* format, trpc_source& src) {
  Writer counter(nullptr, 0);
  Encoder(version, 0, nullptr, &counter).format(format, src);
  return counter.length();
}

}  // namespace

int trpc_tally(int version, const char* format, const void* record_base, ...) {
  va_list ap;
  va_start(ap, record_base);
  size_t n;
  // With a record base the next argument is its offset table and the values come from the record.
  if (record_base != nullptr) {
    const auto* table = va_arg(ap, const trpc_table_entry*);
    trpc_source src = trpc_source::record(record_base, table);
    n = countBytes(version, format, src);
  } else {
    trpc_source src = trpc_source::args(&ap);
    n = countBytes(version, format, src);
  }
  va_end(ap);
  return static_cast<int>(n);
}

namespace {

// Encodes into a block of exactly the tallied size: the bytes stored.
int encodeTallied(int version, int encrypt_all, meltrin_fish* keystream, uint8_t* out, size_t tally,
                  const char* format, va_list* ap) {
  Writer writer(out, tally);
  trpc_source src = trpc_source::args(ap);
  Encoder(version, encrypt_all, keystream, &writer).format(format, src);
  // A mismatch is only reported; at most tally bytes were stored.
  if (writer.length() != tally) {
    std::fprintf(stderr, "- trpc_sprintf: WARNING trpc_sprintf: (%d) != trpc_tally: (%d) -\n",
                 static_cast<int>(writer.length()), static_cast<int>(tally));
  }
  return static_cast<int>(writer.stored());
}

}  // namespace

int trpc_sprintf(int version, int encrypt_all, meltrin_fish* keystream, uint8_t** out, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list counting;
  // The counting pass reads a copy, so encoding reads the arguments again from the start.
  va_copy(counting, ap);
  trpc_source countSource = trpc_source::args(&counting);
  size_t tally = countBytes(version, format, countSource);
  va_end(counting);

  auto* buffer = static_cast<uint8_t*>(meltrin_core_malloc(tally));
  *out = buffer;
  // *out is set even when allocation fails, and the result is then -1.
  int written = buffer != nullptr ? encodeTallied(version, encrypt_all, keystream, buffer, tally, format, &ap) : -1;
  va_end(ap);
  return written;
}

int trpc_encode(int version, int encrypt_all, meltrin_fish* keystream, uint8_t* out, size_t tally,
                const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // A longer encoding is cut at tally bytes; the result is the number of bytes stored.
  int written = encodeTallied(version, encrypt_all, keystream, out, tally, format, &ap);
  va_end(ap);
  return written;
}
