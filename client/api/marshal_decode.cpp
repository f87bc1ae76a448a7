// The decoder: a bounded walk over the reply payload. Writes to the caller's
// storage are staged and made only when the whole reply has been taken
// apart; blocks it allocated are freed when it fails.
#include <algorithm>
#include <cstring>
#include <vector>

#include "client/api/byteorder.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/marshal_format.h"
#include "client/api/meltrin_assert.h"

namespace {

// Every read stays within end_. Writes into storage the caller owned before the call are staged.
// Writes into blocks this decode allocated go direct, since those blocks are freed on failure
// anyway.
class Decoder {
 public:
  Decoder(int version, int encryptAll, meltrin_fish* keystream, const uint8_t* payload, size_t length)
      : version_(version), encryptAll_(encryptAll), keystream_(keystream), p_(payload), end_(payload + length) {}

  // Blocks meant for the caller survive only after commit; scratch blocks made while skipping
  // items without a destination are freed in every case.
  ~Decoder() {
    if (!committed_) {
      for (void* b : blocks_) meltrin_core_free(b);
    }
    for (void* b : scratch_) meltrin_core_free(b);
  }

  // Decodes every item of fmt. allocate: inherited from an allocated
  // record or array; direct: the items' storage was allocated here.
  bool format(const char* fmt, trpc_source& src, bool allocate, bool direct) {
    for (const char* p = fmt; *p != '\0';) {
      trpc_item it = trpc_parse_item(fmt, p, "trpc_sscanf1");
      if (!item(it, src, allocate, direct)) return false;
      p = it.end;
    }
    return true;
  }

  void commit() {
    // Applied in staging order, so a later staged write to the same bytes wins.
    for (const Staged& s : staged_) std::memcpy(s.dest, s.bytes.data(), s.bytes.size());
    committed_ = true;
  }

  size_t consumed(const uint8_t* start) const { return static_cast<size_t>(p_ - start); }

 private:
  struct Staged {
    uint8_t* dest;
    std::vector<uint8_t> bytes;
  };

  bool item(const trpc_item& it, trpc_source& src, bool inherited, bool direct) {
    bool allocate = inherited || it.allocate;
    // Encryption is decided per item; a non-null ks makes that item's bytes pass through the
    // keystream as they are read.
    meltrin_fish* ks = trpc_item_encrypted(it, version_, encryptAll_, keystream_) ? keystream_ : nullptr;
    if (it.is_array()) return array(it, src, allocate, direct, ks);
    switch (it.type) {
      case 'O': return marker(src);
      case '{': return record(it, src, allocate, direct);
      case 's': return string(it, src, allocate, direct, ks);
      default: return scalar(it, src, direct, ks);
    }
  }

  // Takes n payload bytes, or fails when fewer remain.
  const uint8_t* take(size_t n) {
    // Compares against the remaining count rather than forming p_ + n, so a huge n cannot move the
    // pointer past end_.
    if (static_cast<size_t>(end_ - p_) < n) return nullptr;
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  // Reads a tag byte; false when the payload has ended.
  bool tag(uint8_t* t) {
    const uint8_t* b = take(1);
    if (b == nullptr) return false;
    *t = *b;
    return true;
  }

  void store(uint8_t* dest, const void* bytes, size_t n, bool direct) {
    if (dest == nullptr) return;
    if (direct) {
      std::memcpy(dest, bytes, n);
      return;
    }
    const auto* b = static_cast<const uint8_t*>(bytes);
    staged_.push_back({dest, std::vector<uint8_t>(b, b + n)});
  }
  void storePointer(uint8_t* dest, const void* pointer, bool direct) { store(dest, &pointer, sizeof pointer, direct); }

  // Reads the caller's storage as this decode has (so far) left it.
  void load(const uint8_t* addr, void* out, size_t n) const {
    // Searches the newest staged write first. A field written earlier in this decode, such as a
    // count decoded before the array that uses it, is read back from staging rather than from the
    // caller's unchanged memory. Only a staged write covering all n bytes matches.
    for (auto s = staged_.rbegin(); s != staged_.rend(); ++s) {
      if (s->dest <= addr && addr + n <= s->dest + s->bytes.size()) {
        std::memcpy(out, s->bytes.data() + (addr - s->dest), n);
        return;
      }
    }
    std::memcpy(out, addr, n);
  }
  uint8_t* loadPointer(const uint8_t* addr) const {
    uint8_t* p = nullptr;
    if (addr != nullptr) load(addr, &p, sizeof p);
    return p;
  }

  // A block for the caller, or scratch while an item without destination
  // is being skipped.
  void* allocate(size_t n) {
    void* b = meltrin_core_malloc(n);
    // The block goes to scratch while discarding_ is above zero, that is inside skipping, so
    // nested allocations of a skipped item are freed too.
    if (b != nullptr) (discarding_ > 0 ? scratch_ : blocks_).push_back(b);
    return b;
  }

  // Decodes into scratch storage that is dropped afterwards.
  template <typename Fn>
  bool skipping(Fn&& decode) {
    ++discarding_;
    bool ok = decode();
    --discarding_;
    return ok;
  }

  // Storage reached through the pointer field at place: a new block stored
  // there when allocating, else the block the field already points to.
  bool throughPointer(uint8_t* place, size_t size, bool allocate, bool direct, uint8_t** storage, bool* ownBlock) {
    // Without allocation the field must already point to storage of the caller's, and writes into
    // that storage are staged.
    if (!allocate) {
      *storage = loadPointer(place);
      *ownBlock = false;
      return true;
    }
    *storage = static_cast<uint8_t*>(this->allocate(size));
    if (*storage == nullptr) return false;
    storePointer(place, *storage, direct);
    *ownBlock = true;
    return true;
  }

  bool marker(trpc_source& src) {
    MELTRIN_ASSERT(src.kind == trpc_source::ARGS, "%O does not appear in records");
    uint8_t* object = src.place();
    uint8_t* isNull = src.place();
    uint8_t b;
    if (!tag(&b)) return false;
    // Tag 0 stores a null object and flag 1; any other tag stores flag 0 and leaves the object
    // pointer as it was.
    int32_t flag = b == 0 ? 1 : 0;
    if (b == 0) storePointer(object, nullptr, false);
    store(isNull, &flag, 4, false);
    return true;
  }

  bool scalar(const trpc_item& it, trpc_source& src, bool direct, meltrin_fish* ks) {
    uint8_t* dest = src.place();
    size_t memory = trpc_memory_size(it.type, nullptr);
    if (it.nullable()) {
      uint8_t t;
      if (!tag(&t)) return false;
      // A null tag zero-fills the destination's in-memory size, 4 bytes for n, and takes no value
      // bytes.
      if (t == 0) {
        const uint8_t zero[8] = {};
        store(dest, zero, memory, direct);
        return true;
      }
    }
    // f and d below protocol 7 are rejected rather than read in the older text form.
    if ((it.type == 'f' || it.type == 'd') && version_ < 7) return false;
    size_t n = trpc_scalar_wire_size(it.type, version_);
    const uint8_t* in = take(n);
    if (in == nullptr) return false;
    uint8_t wire[8];
    std::memcpy(wire, in, n);
    if (ks != nullptr) meltrin_fish_xor(ks, wire, n);
    // Decryption comes before assembly: an r item on the wire as 01 02 becomes 0x0102, stored as
    // the int16 value 258.
    uint64_t v = trpc_get_be(wire, static_cast<int>(n));
    uint8_t out[8];
    switch (it.type) {
      // A b item keeps only whether its lowest byte is non-zero, stored as 1 or 0.
      case 'b': out[0] = (v & 0xFF) != 0 ? 1 : 0; break;
      case 'i': out[0] = static_cast<uint8_t>(v); break;
      case 'r': { uint16_t x = static_cast<uint16_t>(v); std::memcpy(out, &x, 2); break; }
      case 'n':
      case 'f': { uint32_t x = static_cast<uint32_t>(v); std::memcpy(out, &x, 4); break; }
      default: std::memcpy(out, &v, 8); break;  // l, d
    }
    store(dest, out, memory, direct);
    return true;
  }

  bool string(const trpc_item& it, trpc_source& src, bool allocate, bool direct, meltrin_fish* ks) {
    uint8_t* dest = src.place();
    if (it.nullable()) {
      uint8_t t;
      if (!tag(&t)) return false;
      if (t == 0) {
        storePointer(dest, nullptr, direct);
        return true;
      }
    }
    // Up to and including the NUL (decrypted first when encrypted).
    const uint8_t* text = p_;
    size_t n;
    std::vector<uint8_t> decrypted;
    if (ks == nullptr) {
      // Unencrypted, the NUL is searched for in the remaining payload only; no NUL means the reply
      // is cut short.
      const void* nul = std::memchr(p_, 0, remaining());
      if (nul == nullptr) return false;
      n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p_) + 1;
    } else {
      // In pieces: the keystream advances exactly to the NUL.
      n = 0;
      // Pieces of 64, 128, 256 and so on are decrypted until a decrypted byte is 0. xor_through
      // stops at that byte, so the keystream does not advance past the string: a 100-byte string
      // with its NUL last takes 64 bytes, then 36.
      for (size_t piece = 64;; piece *= 2) {
        size_t want = std::min(piece, remaining() - n);
        // The payload ran out before a NUL was seen.
        if (want == 0) return false;
        decrypted.resize(n + want);
        size_t done = meltrin_fish_xor_through(ks, p_ + n, decrypted.data() + n, want, 0);
        n += done;
        if (decrypted[n - 1] == 0) break;
      }
      text = decrypted.data();
    }
    take(n);
    if (dest == nullptr) return true;
    if (allocate) {
      void* block = this->allocate(n);
      if (block == nullptr) return false;
      std::memcpy(block, text, n);
      storePointer(dest, block, direct);
      return true;
    }
    // Without 8, dest is a char* field whose buffer receives the text; a null buffer fails the
    // reply.
    uint8_t* target = loadPointer(dest);
    if (target == nullptr) return false;
    store(target, text, n, false);
    return true;
  }

  bool record(const trpc_item& it, trpc_source& src, bool allocate, bool direct) {
    uint8_t* place = src.place();
    const char* fmt;
    const trpc_table_entry* table;
    src.nested(&fmt, &table);
    size_t size = trpc_memory_size('{', table);
    // A null record behind a pointer stores a null pointer; an in-place one is zero-filled over
    // the table's record size.
    if (it.nullable()) {
      uint8_t t;
      if (!tag(&t)) return false;
      if (t == 0) {
        if (it.stars > 0) {
          storePointer(place, nullptr, direct);
        } else if (place != nullptr) {
          std::vector<uint8_t> zero(size);
          store(place, zero.data(), size, direct);
        }
        return true;
      }
    }
    // With no destination, the record is still decoded into a scratch block with allocation forced
    // on, so its bytes and keystream are consumed exactly as for a kept record.
    if (place == nullptr) {
      return skipping([&] {
        auto* scratch = static_cast<uint8_t*>(this->allocate(size));
        trpc_source inner = trpc_source::record(scratch, table);
        return scratch != nullptr && format(fmt, inner, true, true);
      });
    }
    uint8_t* rec = place;
    bool recordDirect = direct;
    if (it.stars > 0 && !throughPointer(place, size, allocate, direct, &rec, &recordDirect)) return false;
    if (rec == nullptr) return false;
    trpc_source inner = trpc_source::record(rec, table);
    return format(fmt, inner, allocate, recordDirect);
  }

  // Smallest wire size of one item: bounds an element count by the bytes left.
  size_t minimumWireSize(const trpc_item& it) const {
    // A tag or a NUL needs at least one byte; in-place arrays and records can be empty, so they
    // give 0.
    if (it.nullable() || it.pointer_array) return 1;
    if (it.inplace_array || it.type == '{') return 0;
    if (it.type == 's' || it.type == 'O') return 1;
    return trpc_scalar_wire_size(it.type, version_);
  }

  bool array(const trpc_item& it, trpc_source& src, bool allocate, bool direct, meltrin_fish* ks) {
    uint8_t* place = src.place();
    trpc_array_shape shape{};
    // Dimensions and counts come from the arguments or the record table, not the payload. A
    // pointer array's first count is read from its count field, including a value staged earlier
    // in this decode.
    shape.dims = static_cast<int>(src.number());
    MELTRIN_ASSERT(shape.dims >= 1 && shape.dims <= S_MAX_ARRAY_DIMS, "array dimensions");
    if (it.pointer_array) {
      const uint8_t* countPlace = src.count_place();
      int32_t count = 0;
      if (countPlace != nullptr) load(countPlace, &count, 4);
      shape.counts[0] = count;
      if (shape.dims == 2) shape.counts[1] = src.number();
    } else {
      for (int d = 0; d < shape.dims; ++d) shape.counts[d] = src.number();
    }
    if (it.type == '{') src.nested(&shape.record_format, &shape.record_table);

    // A pointer array always carries its tag.
    if (it.pointer_array || it.nullable()) {
      uint8_t t;
      if (!tag(&t)) return false;
      if (t == 0) {
        if (it.pointer_array) storePointer(place, nullptr, direct);
        return true;
      }
    }
    for (int d = 0; d < shape.dims; ++d) {
      // Each count is checked before multiplying, then the element total against the remaining
      // bytes divided by the least element size: with 10 bytes left and n elements of 4 bytes, at
      // most 2 elements are allowed.
      if (shape.counts[d] < 0 || static_cast<size_t>(shape.counts[d]) > remaining()) return false;
    }
    char elementFormat[32];
    trpc_element_format(it, elementFormat, sizeof elementFormat);
    trpc_item element = trpc_parse_item(elementFormat, elementFormat, "trpc_sscanf1");
    size_t total = static_cast<size_t>(shape.elements());
    size_t least = minimumWireSize(element);
    if (total > remaining() / (least > 0 ? least : 1)) return false;
    // Elements reached through a pointer occupy one pointer each; others take their in-memory
    // size.
    size_t step = element.stars > 0 ? sizeof(void*) : trpc_memory_size(it.type, shape.record_table);

    if (place == nullptr) {
      return skipping([&] {
        auto* scratch = static_cast<uint8_t*>(this->allocate(total * step));
        return scratch != nullptr && elements(it, element, shape, scratch, true, true, ks);
      });
    }
    uint8_t* storage = place;
    bool elementsDirect = direct;
    if (it.pointer_array && !throughPointer(place, total * step, allocate, direct, &storage, &elementsDirect)) {
      return false;
    }
    // A non-allocating pointer array whose field is null is accepted only when it has no elements.
    if (storage == nullptr) return total == 0;
    return elements(it, element, shape, storage, allocate, elementsDirect, ks);
  }

  bool elements(const trpc_item& it, const trpc_item& element, const trpc_array_shape& shape, uint8_t* storage,
                bool allocate, bool direct, meltrin_fish* ks) {
    size_t total = static_cast<size_t>(shape.elements());
    // One-dimensional plain byte arrays are taken and decrypted in one step instead of element by
    // element; the keystream advances by the same count either way.
    if (shape.dims == 1 && it.type == 'i' && element.stars == 0) {
      const uint8_t* in = take(total);
      if (in == nullptr) return false;
      std::vector<uint8_t> bytes(in, in + total);
      if (ks != nullptr) meltrin_fish_xor(ks, bytes.data(), total);
      store(storage, bytes.data(), total, direct);
      return true;
    }
    size_t step = element.stars > 0 ? sizeof(void*) : trpc_memory_size(it.type, shape.record_table);
    for (size_t e = 0; e < total; ++e) {
      // Each element gets its own source at storage + e * step, carrying the record format and
      // table for arrays of {.
      trpc_source es = trpc_source::element_at(storage + e * step, shape.record_format, shape.record_table);
      if (!item(element, es, allocate, direct)) return false;
    }
    return true;
  }

  int version_;
  int encryptAll_;
  meltrin_fish* keystream_;
  const uint8_t* p_;
  const uint8_t* end_;
  std::vector<void*> blocks_;   // the caller's on success
  std::vector<void*> scratch_;  // always freed
  int discarding_ = 0;
  std::vector<Staged> staged_;
  bool committed_ = false;
};

}  // namespace

int trpc_sscanf(int version, int encrypt_all, meltrin_fish* keystream, const uint8_t* payload, size_t length,
                const char* format, ...) {
  // A null payload is swapped for a static byte with length 0, so pointer arithmetic stays defined
  // and every item that needs bytes fails as cut short.
  static const uint8_t kEmpty[1] = {0};
  if (payload == nullptr) {
    payload = kEmpty;
    length = 0;
  }
  va_list ap;
  va_start(ap, format);
  trpc_source src = trpc_source::args(&ap);
  Decoder decoder(version, encrypt_all, keystream, payload, length);
  bool ok = decoder.format(format, src, false, false);
  // Bytes after the last item are not an error: the count returned may be below length.
  va_end(ap);
  if (!ok) return TRPC_DECODE_MALFORMED;
  decoder.commit();
  return static_cast<int>(decoder.consumed(payload));
}
