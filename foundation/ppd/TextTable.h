// TextTable: finds the entries of a growing sequence by their text, for the
// reader's lookups (keywords, group names, constraint strings), which a large
// PPD makes hundreds of thousands of times.
//
// Open addressing over the entries' ids (0-based positions in the caller's
// sequence), each slot holding an id and its text's hash, so that a probe
// reads an entry's text only when the hashes agree: with a million texts the
// table is far larger than the caches, and every text read is a miss. No
// allocation per entry; the table is at most half full. Entries are only
// ever added, each after every earlier one, so along a probe sequence equal
// texts stand in the order they were added, and Find meets the earliest
// first. The caller keeps the texts; TextOf(id) gives entry id's text, which
// must not change while the entry is in the table.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "platform/system/gestalt.h"

namespace ppdtext {

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return h;
}

// The selector under which the process's hash seed is registered.
inline constexpr OSType kHashSeedSelector = FOUR_CHAR_CODE("QWhs");

// The seed of Hash: random (drawn from the kernel's generator once per
// process), and the same for every copy of this library in a process (each
// bundle links its own, and a parsed document may be shared between them).
uint64_t DrawHashSeed();

// A table's slots follow the hashes: against a hash fixed in advance, a
// file could choose keywords whose hashes share their low bits, which then
// fill one run of slots that every lookup walks. A text's hash is kept and
// handed between tables, so one seed serves them all.
inline uint64_t HashSeed() {
  static const uint64_t seed = DrawHashSeed();
  return seed;
}

// The hash of text under the given seed.
inline uint32_t Hash(std::string_view text, uint64_t seed) {
  const char* p = text.data();
  size_t length = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ seed ^ length;
  for (; length >= 8; p += 8, length -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = Mix(h ^ word) * 0x94D049BB133111EBull;
  }
  uint64_t last = 0;
  if (length > 0) std::memcpy(&last, p, length);
  return uint32_t(Mix(Mix(h ^ last) * 0x94D049BB133111EBull) >> 32);
}

inline uint32_t Hash(std::string_view text) { return Hash(text, HashSeed()); }

// A text to look up, with its hash worked out once for every table it is
// looked up in. text is NUL-terminated.
struct Key {
  explicit Key(const char* t) : text(t ? t : ""), length(std::strlen(text)), hash(Hash(View())) {}
  std::string_view View() const { return std::string_view(text, length); }
  const char* text;
  size_t length;
  uint32_t hash;
};

class TextTable {
 public:
  static constexpr int64_t kNone = -1;

  // Where a text stands: the slot of the earliest entry that holds it (id),
  // or the empty slot where it would go (id kNone).
  struct Place {
    size_t slot;
    int64_t id;
  };

  // The earliest entry whose text is text and that accept(id) takes, or
  // kNone.
  template <typename TextOf, typename Accept>
  int64_t Find(std::string_view text, TextOf textOf, Accept accept) const {
    return Find(text, Hash(text), textOf, accept);
  }
  // The same for a text whose hash is known.
  template <typename TextOf, typename Accept>
  int64_t Find(std::string_view text, uint32_t hash, TextOf textOf, Accept accept) const {
    if (mSlots.empty()) return kNone;
    const size_t mask = mSlots.size() - 1;
    for (size_t slot = hash & mask; mSlots[slot].id != 0; slot = (slot + 1) & mask) {
      const Slot& s = mSlots[slot];
      if (s.hash == hash && std::string_view(textOf(s.id - 1)) == text && accept(s.id - 1)) return s.id - 1;
    }
    return kNone;
  }
  template <typename TextOf>
  int64_t Find(std::string_view text, TextOf textOf) const {
    return Find(text, textOf, [](uint32_t) { return true; });
  }

  // For a table of distinct texts: the place of text, once Reserve made
  // room for the entry it would add.
  template <typename TextOf>
  Place Locate(std::string_view text, uint32_t hash, TextOf textOf) const {
    const size_t mask = mSlots.size() - 1;
    size_t slot = hash & mask;
    for (; mSlots[slot].id != 0; slot = (slot + 1) & mask) {
      const Slot& s = mSlots[slot];
      if (s.hash == hash && std::string_view(textOf(s.id - 1)) == text) return {slot, s.id - 1};
    }
    return {slot, kNone};
  }
  // Puts entry id, of that hash, into the empty slot Locate gave.
  void Fill(size_t slot, uint32_t id, uint32_t hash) { mSlots[slot] = {id + 1, hash}; }

  // Room for count entries; false when memory runs out (the table is then
  // unchanged).
  bool Reserve(size_t count) {
    if (count * 2 <= mSlots.size()) return true;
    size_t size = mSlots.empty() ? kFirstSize : mSlots.size();
    while (size < count * 2) size *= 2;
    std::vector<Slot> slots;
    try {
      slots.assign(size, Slot{0, 0});
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The entries go over from an empty slot on, round the table: no run of
    // full slots is cut, so along each probe sequence equal texts keep the
    // order they were added in.
    const size_t oldSize = mSlots.size();
    size_t start = 0;
    while (start < oldSize && mSlots[start].id != 0) ++start;
    const size_t mask = size - 1;
    for (size_t k = 0; k < oldSize; ++k) {
      const Slot& s = mSlots[(start + k) & (oldSize - 1)];
      if (s.id == 0) continue;
      size_t slot = s.hash & mask;
      while (slots[slot].id != 0) slot = (slot + 1) & mask;
      slots[slot] = s;
    }
    mSlots.swap(slots);
    return true;
  }

  // Adds entry id (after every entry added before) with its text; false
  // when memory runs out.
  bool Add(uint32_t id, std::string_view text) { return Add(id, Hash(text)); }
  // The same with the text's hash.
  bool Add(uint32_t id, uint32_t hash) {
    if (!Reserve(size_t(id) + 1)) return false;
    const size_t mask = mSlots.size() - 1;
    size_t slot = hash & mask;
    while (mSlots[slot].id != 0) slot = (slot + 1) & mask;
    Fill(slot, id, hash);
    return true;
  }

  void Clear() { std::vector<Slot>().swap(mSlots); }

 private:
  struct Slot {
    uint32_t id;  // entry id + 1; 0 for an empty slot
    uint32_t hash;
  };
  // Slots of a table's first block: most tables of a PPD stay this small.
  static constexpr size_t kFirstSize = 32;

  std::vector<Slot> mSlots;
};

}  // namespace ppdtext
