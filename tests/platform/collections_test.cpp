/*
 * Tests the collection API by driving add, get, count, flatten and unflatten and comparing results
 * with byte blocks written out by hand or built by a plain model. The flattened layout assumed
 * throughout is a big-endian 32-bit count, then for each item its tag, id and size as big-endian
 * 32-bit values followed by its bytes. Items flatten in the order their key was first added, and
 * adding a key again replaces its bytes in that place. Collections and handles sit in unique_ptrs
 * with disposing deleters, so they are released even when an ASSERT returns early.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/system/collections.h"
#include "platform/system/memory.h"

namespace {

// unique_ptr calls this only for a non-null pointer, so DisposeCollection is never handed null
// from here.
struct CollectionDeleter {
  void operator()(Collection c) const { DisposeCollection(c); }
};
using CollectionPtr = std::unique_ptr<OpaqueCollection, CollectionDeleter>;
// Same pattern for handles: DisposeHandle runs once, when the owning HandlePtr goes out of scope.
struct HandleDeleter {
  void operator()(Ptr* h) const { DisposeHandle(h); }
};
using HandlePtr = std::unique_ptr<Ptr, HandleDeleter>;

using Bytes = std::vector<UInt8>;

// Makes a handle of exactly bytes.size() bytes and copies the vector into its block. The copy is
// skipped for an empty vector because there is nothing to copy and data() may then be null.
HandlePtr HandleOf(const Bytes& bytes) {
  HandlePtr h(NewHandle(Size(bytes.size())));
  if (!bytes.empty()) std::memcpy(*h.get(), bytes.data(), bytes.size());
  return h;
}

// Copies the whole block, GetHandleSize bytes long, into a vector so tests can compare blocks with
// ==.
Bytes BytesOf(Handle h) {
  auto* p = reinterpret_cast<UInt8*>(*h);
  return Bytes(p, p + GetHandleSize(h));
}

// Reads in two calls: the first, with a null buffer, only learns the size, and the second fills a
// string of that size. Any failure of the first call becomes "<missing>", which keeps an absent
// item distinct from an empty one ("").
std::string ItemText(Collection c, CollectionTag tag, SInt32 id) {
  SInt32 size = 0;
  if (GetCollectionItem(c, tag, id, &size, nullptr) != noErr) return "<missing>";
  std::string text(size_t(size), '\0');
  EXPECT_EQ(GetCollectionItem(c, tag, id, &size, text.data()), noErr);
  return text;
}

// Three adds leave two items because the second add of (KyWd, 5001) replaces the first one's
// bytes. A zero-size add with null data is accepted and reads back as "".
TEST(Collections, AddReplacesAndGetReportsSize) {
  CollectionPtr c(NewCollection());
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), 5001, 3, "abc"), noErr);
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), 5001, 5, "abcde"), noErr);
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), 5002, 0, nullptr), noErr);
  EXPECT_EQ(CountCollectionItems(c.get()), 2);
  EXPECT_EQ(ItemText(c.get(), FOUR_CHAR_CODE("KyWd"), 5001), "abcde");
  EXPECT_EQ(ItemText(c.get(), FOUR_CHAR_CODE("KyWd"), 5002), "");

  // Preset to 99 so the check below shows that a failed lookup leaves the caller's size untouched.
  SInt32 size = 99;
  EXPECT_EQ(GetCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), 5003, &size, nullptr),
            collectionItemNotFoundErr);
  EXPECT_EQ(size, 99);
  // A negative size, or a positive size with null data, is refused with paramErr.
  EXPECT_EQ(AddCollectionItem(c.get(), 1, 1, -1, "x"), paramErr);
  EXPECT_EQ(AddCollectionItem(c.get(), 1, 1, 4, nullptr), paramErr);
}

// With room for 2 of the item's 6 bytes, Get copies only "ab", leaves the other four '.'
// untouched, and still reports the full size 6, so a caller learns how much room it needs.
TEST(Collections, GetCopiesNoMoreThanTheRoomGiven) {
  CollectionPtr c(NewCollection());
  ASSERT_EQ(AddCollectionItem(c.get(), 7, -3, 6, "abcdef"), noErr);
  char buffer[6] = {'.', '.', '.', '.', '.', '.'};
  SInt32 size = 2;
  ASSERT_EQ(GetCollectionItem(c.get(), 7, -3, &size, buffer), noErr);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(std::string(buffer, 6), "ab....");
}

// Two items in the documented layout: count, then tag, id, size, bytes.
const Bytes kTwoItems = {
    0, 0, 0, 2,                                   // count
    0, 0, 3, 0xE8, 0, 0, 3, 0xE9, 0, 0, 0, 4,     // tag 1000, id 1001, 4 bytes
    0, 0, 4, 0,                                   // the number 1024
    'K', 'y', 'W', 'd', 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 2,  // "KyWd", id -2
    'h', 'i'};

// Tag 1000 is 0x3E8 and is written 0,0,3,0xE8. Id -2 is written in two's complement as
// 0xFF,0xFF,0xFF,0xFE. Flattening, unflattening into a new collection and flattening again must
// give the same bytes.
TEST(Collections, FlattensToTheDocumentedBytesAndBack) {
  CollectionPtr c(NewCollection());
  const UInt8 number[4] = {0, 0, 4, 0};
  ASSERT_EQ(AddCollectionItem(c.get(), 1000, 1001, 4, number), noErr);
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), -2, 2, "hi"), noErr);
  HandlePtr flat(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(c.get(), flat.get()), noErr);
  EXPECT_EQ(BytesOf(flat.get()), kTwoItems);

  CollectionPtr back(NewCollection());
  ASSERT_EQ(UnflattenCollectionFromHdl(back.get(), flat.get()), noErr);
  HandlePtr again(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(back.get(), again.get()), noErr);
  EXPECT_EQ(BytesOf(again.get()), kTwoItems);
}

// Items keep the order they were first added in, whatever their keys;
// replacing an item's bytes keeps its place.
TEST(Collections, FlattensItemsInTheOrderTheyWereAdded) {
  CollectionPtr c(NewCollection());
  const UInt8 number[4] = {0, 0, 4, 0};
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), -2, 3, "old"), noErr);
  ASSERT_EQ(AddCollectionItem(c.get(), 1000, 1001, 4, number), noErr);
  // Adding (KyWd, -2) again, with "hi", leaves it first even though (1000, 1001) was added in
  // between, so the expected block starts with KyWd.
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), -2, 2, "hi"), noErr);
  HandlePtr flat(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(c.get(), flat.get()), noErr);
  const Bytes expected = {
      0, 0, 0, 2,
      'K', 'y', 'W', 'd', 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 2, 'h', 'i',
      0, 0, 3, 0xE8, 0, 0, 3, 0xE9, 0, 0, 0, 4, 0, 0, 4, 0};
  EXPECT_EQ(BytesOf(flat.get()), expected);

  // Unflattening adds the block's items after the ones present, in the
  // block's order, and replaces the bytes of a present item in its place.
  CollectionPtr d(NewCollection());
  ASSERT_EQ(AddCollectionItem(d.get(), 9, 9, 4, "keep"), noErr);
  // d already holds (1000, 1001) in second place. Unflattening replaces its "old" with the number
  // bytes there and appends KyWd last, giving three items.
  ASSERT_EQ(AddCollectionItem(d.get(), 1000, 1001, 3, "old"), noErr);
  ASSERT_EQ(UnflattenCollectionFromHdl(d.get(), flat.get()), noErr);
  HandlePtr again(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(d.get(), again.get()), noErr);
  const Bytes merged = {
      0, 0, 0, 3,
      0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 4, 'k', 'e', 'e', 'p',
      0, 0, 3, 0xE8, 0, 0, 3, 0xE9, 0, 0, 0, 4, 0, 0, 4, 0,
      'K', 'y', 'W', 'd', 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 2, 'h', 'i'};
  EXPECT_EQ(BytesOf(again.get()), merged);
}

// Each key (i % 5, i / 5) is distinct, because i = 5 * (i / 5) + i % 5, so 3000 adds per round
// always leave 3000 items.
TEST(Collections, ManyItemsReplacedAndReadBackInAnyOrder) {
  // Items grown past their place and shrunk in it, read back out of the
  // order they were written, and flattened in the order they were added.
  CollectionPtr c(NewCollection());
  const int kItems = 3000;
  // The length is (i*7 + round*13) % 90. For i = 8 the rounds give 56, 69, 82 and then 5 bytes, so
  // an item grows three times and then shrinks.
  auto text = [](int i, int round) { return std::string(size_t((i * 7 + round * 13) % 90), char('a' + i % 26)); };
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < kItems; ++i) {
      std::string t = text(i, round);
      ASSERT_EQ(AddCollectionItem(c.get(), CollectionTag(i % 5), SInt32(i / 5), SInt32(t.size()), t.data()), noErr);
    }
  }
  EXPECT_EQ(CountCollectionItems(c.get()), kItems);
  // Reads every 7th key from the last one down. Each must hold its round-3 text, the last one
  // written.
  for (int i = kItems - 1; i >= 0; i -= 7) {
    EXPECT_EQ(ItemText(c.get(), CollectionTag(i % 5), SInt32(i / 5)), text(i, 3)) << i;
  }
  HandlePtr flat(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(c.get(), flat.get()), noErr);
  CollectionPtr back(NewCollection());
  ASSERT_EQ(UnflattenCollectionFromHdl(back.get(), flat.get()), noErr);
  HandlePtr again(NewHandle(0));
  ASSERT_EQ(FlattenCollectionToHdl(back.get(), again.get()), noErr);
  // The block must survive a round trip byte for byte.
  EXPECT_EQ(BytesOf(again.get()), BytesOf(flat.get()));
  Bytes bytes = BytesOf(flat.get());
  ASSERT_GE(bytes.size(), 16u);
  // Bytes 4 to 7 hold the first item's tag and bytes 8 to 11 its id. Key (0, 0) comes from i = 0
  // in round 0, the very first add.
  EXPECT_EQ(bytes[7], 0) << "the first item added comes first: tag 0";
  EXPECT_EQ(bytes[11], 0) << "and id 0";
}

TEST(Collections, ReadsBetweenWritesSeeTheLatestBytesAndKeepTheFirstPlaces) {
  // Puts and reads interleaved: a key put again before or after a read
  // keeps its first place and its last bytes, whatever the reads in between.
  struct Step {
    char op;  // 'p' put, 'g' get (expects text), 'c' count (expects id as count)
    SInt32 id;
    const char* text;
  };
  // In the third case, putting "" on id 3 empties it but keeps it, so the count after ids 3 and 1
  // is 2.
  const std::vector<std::vector<Step>> cases = {
      {{'p', 1, "a"}, {'p', 2, "b"}, {'p', 1, "cc"}, {'g', 1, "cc"}, {'p', 3, "d"}, {'p', 2, "e"}, {'c', 3, ""}},
      {{'p', 1, "a"}, {'g', 1, "a"}, {'p', 2, "b"}, {'p', 1, "c"}, {'p', 2, "ddd"}, {'g', 2, "ddd"}, {'g', 1, "c"}},
      {{'p', 3, "x"}, {'g', 9, nullptr}, {'p', 3, ""}, {'p', 1, "y"}, {'p', 3, "zz"}, {'c', 2, ""}},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    CollectionPtr c(NewCollection());
    // Together these two form the model: order takes an id only on its first put, and last keeps
    // its latest text.
    std::vector<SInt32> order;  // first places
    std::map<SInt32, std::string> last;
    for (const Step& step : cases[n]) {
      if (step.op == 'p') {
        ASSERT_EQ(AddCollectionItem(c.get(), 7, step.id, SInt32(std::strlen(step.text)), step.text), noErr);
        if (!last.count(step.id)) order.push_back(step.id);
        last[step.id] = step.text;
      } else if (step.op == 'g') {
        // A 'g' step with null text expects the key to be absent.
        EXPECT_EQ(ItemText(c.get(), 7, step.id), step.text ? step.text : "<missing>");
      } else {
        EXPECT_EQ(CountCollectionItems(c.get()), step.id);
      }
    }
    // Single-byte count, id and size fields are enough because every case uses numbers below 256.
    // The tag is always 7.
    Bytes expected = {0, 0, 0, UInt8(order.size())};
    for (SInt32 id : order) {
      const Bytes header = {0, 0, 0, 7, 0, 0, 0, UInt8(id), 0, 0, 0, UInt8(last[id].size())};
      expected.insert(expected.end(), header.begin(), header.end());
      expected.insert(expected.end(), last[id].begin(), last[id].end());
    }
    HandlePtr flat(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(c.get(), flat.get()), noErr);
    EXPECT_EQ(BytesOf(flat.get()), expected);
  }
}

// The block names (1, 1) twice. Unflattening must keep one item with the later bytes "cc" in the
// place of the first mention, so the count is 2.
TEST(Collections, ABlockNamingAKeyTwiceKeepsTheLastBytesInTheFirstPlace) {
  const Bytes twice = {0, 0, 0, 3,                                      // three items
                       0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 'a',           // (1, 1) a
                       0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 'b',           // (2, 2) b
                       0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 'c', 'c'};     // (1, 1) cc
  // Both unflatten calls are run, each into an empty collection and into one that already holds
  // (2, 2).
  for (auto unflatten : {UnflattenCollectionFromHdl, StandInUnflattenCollectionTakingHdl})
  for (bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "into an empty collection" : "into one with items");
    SCOPED_TRACE(unflatten == UnflattenCollectionFromHdl ? "copying" : "taking the block");
    CollectionPtr c(NewCollection());
    if (!empty) {
      // This "x" is replaced by the block's "b", and (2, 2) keeps its earlier first place.
      ASSERT_EQ(AddCollectionItem(c.get(), 2, 2, 1, "x"), noErr);
    }
    HandlePtr flat = HandleOf(twice);
    ASSERT_EQ(unflatten(c.get(), flat.get()), noErr);
    EXPECT_EQ(CountCollectionItems(c.get()), 2);
    EXPECT_EQ(ItemText(c.get(), 1, 1), "cc");
    EXPECT_EQ(ItemText(c.get(), 2, 2), "b");
    HandlePtr out(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(c.get(), out.get()), noErr);
    const Bytes order = BytesOf(out.get());
    // Byte 7 is the low byte of the first item's tag: 1 when the block's (1, 1) comes first, 2
    // when the pre-added (2, 2) does.
    EXPECT_EQ(order[7], empty ? 1 : 2) << "the first key keeps its place";
  }
}

// StandInUnflattenCollectionTakingHdl leaves the handle at zero size only for a valid block, an
// unlocked handle and an empty collection. In every other case the block is left as it was, and a
// block one byte short gives collectionVersionErr.
TEST(Collections, TheTakingUnflattenTakesOnlyAnUnlockedBlockIntoAnEmptyCollection) {
  const struct {
    const char* name;
    bool filled;  // the collection holds an item already
    bool locked;
    Bytes block;
    OSErr result;
    bool taken;
  } kCases[] = {
      {"into an empty collection", false, false, kTwoItems, noErr, true},
      {"into one with items", true, false, kTwoItems, noErr, false},
      {"a locked handle", false, true, kTwoItems, noErr, false},
      {"a forged block", false, false, Bytes(kTwoItems.begin(), kTwoItems.end() - 1), collectionVersionErr, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    CollectionPtr c(NewCollection());
    if (test.filled) {
      ASSERT_EQ(AddCollectionItem(c.get(), 9, 9, 4, "keep"), noErr);
    }
    HandlePtr flat = HandleOf(test.block);
    if (test.locked) HLock(flat.get());
    EXPECT_EQ(StandInUnflattenCollectionTakingHdl(c.get(), flat.get()), test.result);
    // A taken block leaves the handle at size 0. Otherwise its bytes are unchanged.
    EXPECT_EQ(BytesOf(flat.get()), test.taken ? Bytes() : test.block);
    // In every case the master pointer stays non-null, so the handle can still be resized and
    // used.
    ASSERT_NE(*flat.get(), nullptr);
    if (test.result != noErr) continue;
    // A filled collection holds (9, 9) plus the block's two items.
    EXPECT_EQ(CountCollectionItems(c.get()), test.filled ? 3 : 2);
    EXPECT_EQ(ItemText(c.get(), FOUR_CHAR_CODE("KyWd"), -2), "hi");
    // The collection and the handle go on apart.
    HUnlock(flat.get());
    // The handle is unlocked, grown and zeroed. The flatten below must still give kTwoItems, which
    // shows the collection does not depend on the handle's block.
    SetHandleSize(flat.get(), 64);
    ASSERT_EQ(MemError(), noErr);
    std::memset(*flat.get(), 0, 64);
    HandlePtr out(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(c.get(), out.get()), noErr);
    // Only the empty case is compared, because the filled one adds (9, 9) ahead of the block's
    // items.
    if (!test.filled) {
      EXPECT_EQ(BytesOf(out.get()), kTwoItems);
    }
  }
}

// KyWd -2 gets the block's "hi" in place, (9, 9) is kept, and (1000, 1001) is added, giving 3
// items.
TEST(Collections, UnflattenAddsToExistingItems) {
  CollectionPtr c(NewCollection());
  ASSERT_EQ(AddCollectionItem(c.get(), FOUR_CHAR_CODE("KyWd"), -2, 3, "old"), noErr);
  ASSERT_EQ(AddCollectionItem(c.get(), 9, 9, 4, "keep"), noErr);
  HandlePtr flat = HandleOf(kTwoItems);
  ASSERT_EQ(UnflattenCollectionFromHdl(c.get(), flat.get()), noErr);
  EXPECT_EQ(CountCollectionItems(c.get()), 3);
  EXPECT_EQ(ItemText(c.get(), FOUR_CHAR_CODE("KyWd"), -2), "hi");
  EXPECT_EQ(ItemText(c.get(), 9, 9), "keep");
}

// A collection driven side by side with a plain model of what it must hold:
// the keys in the order first put, each with its last bytes.
class Reference {
 public:
  // The key joins order_ only on its first put, while last_ is always overwritten. This mirrors
  // the rule that a key keeps its first place and its last bytes.
  void Put(CollectionTag tag, SInt32 id, const std::string& bytes) {
    const auto key = std::make_pair(tag, id);
    if (!last_.count(key)) order_.push_back(key);
    last_[key] = bytes;
  }
  const std::string* Find(CollectionTag tag, SInt32 id) const {
    auto it = last_.find(std::make_pair(tag, id));
    return it == last_.end() ? nullptr : &it->second;
  }
  size_t size() const { return order_.size(); }
  // Writes the collection layout from the model. put emits a value big-endian with shifts 24, 16,
  // 8 and 0, so 1000 becomes 0,0,3,0xE8.
  Bytes Flattened() const {
    Bytes out;
    auto put = [&out](UInt32 v) {
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(v >> shift));
    };
    put(UInt32(order_.size()));
    for (const auto& key : order_) {
      const std::string& bytes = last_.at(key);
      put(key.first);
      // A negative id is cast to UInt32 and so written in two's complement, with -2 becoming FF FF
      // FF FE.
      put(UInt32(key.second));
      put(UInt32(bytes.size()));
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
  }

 private:
  // Holds each key once, so its size is the expected item count.
  std::vector<std::pair<CollectionTag, SInt32>> order_;
  std::map<std::pair<CollectionTag, SInt32>, std::string> last_;
};

// The item's bytes as every reader gives them; "<missing>" when absent.
// The reader of several records at once is asked for the key between two
// others (one of them absent), each of which it must give as the single
// readers do.
std::string ViewedText(Collection c, CollectionTag tag, SInt32 id) {
  const void* data = nullptr;
  // Preset to -1 so a read that reports success without setting the size shows up in the
  // comparison.
  SInt32 size = -1;
  const OSErr viewed = StandInGetCollectionItemBytes(c, tag, id, &data, &size);
  if (viewed != noErr) {
    // A failure other than not-found fails the test rather than passing as "<missing>".
    EXPECT_EQ(viewed, collectionItemNotFoundErr);
    return "<missing>";
  }
  // The returned pointer is read at once and copied into a string before any further call on the
  // collection.
  return std::string(static_cast<const char*>(data), size_t(size));
}

// Reads one key three ways: the one-record view, the two-call GetCollectionItem, and the
// several-record read at one id. It checks that all three agree and returns the one-record result.
std::string BothReads(Collection c, CollectionTag tag, SInt32 id) {
  const std::string inPlace = ViewedText(c, tag, id);
  EXPECT_EQ(ItemText(c, tag, id), inPlace);
  const CollectionTag tags[] = {tag + 1, tag, FOUR_CHAR_CODE("None")};
  const void* data[3] = {};
  SInt32 sizes[3] = {};
  EXPECT_EQ(StandInGetCollectionItemsBytes(c, id, 3, tags, data, sizes), noErr);
  for (size_t i = 0; i < 3; ++i) {
    const std::string together =
        sizes[i] < 0 ? "<missing>" : std::string(static_cast<const char*>(data[i]), size_t(sizes[i]));
    // The middle entry is the key itself, so it is compared with inPlace. The neighbours are
    // compared with their own one-record views.
    EXPECT_EQ(together, i == 1 ? inPlace : ViewedText(c, tags[i], id)) << i;
    EXPECT_EQ(sizes[i] < 0, data[i] == nullptr) << i;
  }
  return inPlace;
}

TEST(Collections, AnyMixOfPutsAndReadsFlattensAsThePlainModelSays) {
  // Keys whose ids rise within each tag (as a saved model writes them),
  // then keys put again, ids that fall, more tags than are followed at
  // once, and items large enough to have the dropped bytes compacted; reads
  // of present and absent keys in between, and a block read back into an
  // empty and into a filled collection.
  struct Pattern {
    const char* name;
    int tags;         // distinct tags the keys use
    int repeatEvery;  // every n-th put names an earlier key (0: never)
    bool falling;     // ids fall instead of rising
    size_t large;     // bytes of every 97th item
    int readEvery;    // reads after every n-th put (0: only after the last)
  };
  const Pattern kPatterns[] = {
      {"rising ids", 12, 0, false, 0, 13},
      {"rising ids, read only once all are put", 12, 0, false, 0, 0},
      {"rising ids, many tags", 300, 0, false, 0, 13},
      {"a key put again", 12, 41, false, 0, 13},
      {"a key put again, seldom read", 12, 1999, false, 0, 1000},
      {"falling ids", 5, 0, true, 0, 13},
      {"large items put again", 3, 7, false, 40000, 13},
      {"one key put over and over", 3, 1, false, 40000, 13},
  };
  for (const Pattern& pattern : kPatterns) {
    SCOPED_TRACE(pattern.name);
    CollectionPtr c(NewCollection());
    Reference reference;
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run makes the same puts. The
    // comma operator stores the new seed and returns it shifted right by 8.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    std::vector<std::pair<CollectionTag, SInt32>> keys;
    for (int i = 0; i < 5000; ++i) {
      CollectionTag tag;
      SInt32 id;
      // Every repeatEvery-th put reuses a random earlier key. With repeatEvery 1, keys only ever
      // holds the key from i = 0, so all 5000 puts go to that one key.
      if (pattern.repeatEvery && i % pattern.repeatEvery == pattern.repeatEvery - 1 && !keys.empty()) {
        std::tie(tag, id) = keys[next() % keys.size()];
      } else {
        tag = FOUR_CHAR_CODE("Tg00") + CollectionTag(i % pattern.tags);
        // Each new key gets a distinct id, rising from 5000 or falling from 100000, because i
        // differs on each put.
        id = pattern.falling ? SInt32(100000 - i) : SInt32(5000 + i);
        keys.emplace_back(tag, id);
      }
      // When large is set, every 97th put gets large bytes. Every other put gets 0 to 23 bytes.
      std::string bytes(i % 97 == 0 && pattern.large ? pattern.large : next() % 24, char('a' + i % 26));
      ASSERT_EQ(AddCollectionItem(c.get(), tag, id, SInt32(bytes.size()), bytes.data()), noErr);
      reference.Put(tag, id, bytes);
      // With readEvery 0 the reads happen only once, after the last put (i == 4999).
      if (pattern.readEvery ? i % pattern.readEvery == 0 : i == 4999) {
        const auto& [t, k] = keys[next() % keys.size()];
        const std::string* expected = reference.Find(t, k);
        ASSERT_EQ(BothReads(c.get(), t, k), expected ? *expected : "<missing>");
        // A neighbouring key, which may be present or absent; the model decides which result is
        // expected.
        const std::string* near = reference.Find(tag + 1, id + 1);
        ASSERT_EQ(BothReads(c.get(), tag + 1, id + 1), near ? *near : "<missing>");
      }
      // Every 501 puts the item count must match the model's number of keys.
      if (i % 501 == 0) {
        ASSERT_EQ(size_t(CountCollectionItems(c.get())), reference.size());
      }
    }
    // A large item replaced just before flattening: most bytes are then
    // dropped ones, and the rest are moved together.
    const std::string large(300000, 'z');
    for (const std::string& bytes : {large, std::string("small")}) {
      ASSERT_EQ(AddCollectionItem(c.get(), keys.front().first, keys.front().second, SInt32(bytes.size()),
                                  bytes.data()),
                noErr);
      reference.Put(keys.front().first, keys.front().second, bytes);
    }
    HandlePtr flat(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(c.get(), flat.get()), noErr);
    // The block must equal what the model flattens to, including the first key's final "small".
    ASSERT_EQ(BytesOf(flat.get()), reference.Flattened());

    CollectionPtr back(NewCollection());
    ASSERT_EQ(UnflattenCollectionFromHdl(back.get(), flat.get()), noErr);
    // Read back to front, every third key and the id below it.
    for (size_t i = 0; i < keys.size(); i += 3) {
      const auto& [t, k] = keys[keys.size() - 1 - i];
      // Every key in keys was put, so Find is never null here.
      ASSERT_EQ(BothReads(back.get(), t, k), *reference.Find(t, k));
      ASSERT_EQ(BothReads(back.get(), t, k - 1), reference.Find(t, k - 1) ? *reference.Find(t, k - 1) : "<missing>");
    }
    // Written to after being read: a key the block has and a new one.
    const auto [t0, k0] = keys.front();
    // (t0, k0) keeps its first place with the new bytes, and (7, 7) goes last.
    ASSERT_EQ(AddCollectionItem(back.get(), t0, k0, 3, "new"), noErr);
    ASSERT_EQ(AddCollectionItem(back.get(), 7, 7, 4, "last"), noErr);
    // A copy, so the model for flat stays as it was for the merge below.
    Reference more = reference;
    more.Put(t0, k0, "new");
    more.Put(7, 7, "last");
    HandlePtr again(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(back.get(), again.get()), noErr);
    EXPECT_EQ(BytesOf(again.get()), more.Flattened());

    CollectionPtr merged(NewCollection());
    ASSERT_EQ(AddCollectionItem(merged.get(), 7, 7, 5, "first"), noErr);
    ASSERT_EQ(UnflattenCollectionFromHdl(merged.get(), flat.get()), noErr);
    Reference both;
    both.Put(7, 7, "first");
    // keys holds each new key once, in first-put order, so replaying it after (7, 7) rebuilds the
    // model's order with (7, 7) at the front.
    for (const auto& key : keys) both.Put(key.first, key.second, *reference.Find(key.first, key.second));
    HandlePtr mergedFlat(NewHandle(0));
    ASSERT_EQ(FlattenCollectionToHdl(merged.get(), mergedFlat.get()), noErr);
    EXPECT_EQ(BytesOf(mergedFlat.get()), both.Flattened());
  }
}

// The first n bytes of kTwoItems.
Bytes Truncated(size_t n) { return Bytes(kTwoItems.begin(), kTwoItems.begin() + long(n)); }

// A copy of kTwoItems with one byte changed.
Bytes WithByte(size_t at, UInt8 value) {
  Bytes b = kTwoItems;
  b[at] = value;
  return b;
}

// Each malformed block is refused with collectionVersionErr and leaves the existing (1000, 1001)
// "old" untouched, so nothing from a bad block is partly added. The second item's header starts at
// byte 20 (4 + 12 + 4), so cutting at 24 ends inside it. A single trailing byte is refused too, so
// a block must end exactly after its last item.
TEST(Collections, ForgedBlocksAddNothing) {
  Bytes trailing = kTwoItems;
  trailing.push_back(0);
  const struct {
    const char* name;
    Bytes block;
  } kCases[] = {
      {"empty", {}},
      {"short count", {0, 0, 0}},
      {"count without items", {0, 0, 0, 1}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"count one too many", WithByte(3, 3)},
      {"count one too few", WithByte(3, 1)},
      {"size past the end", WithByte(15, 5)},
      {"huge size", WithByte(12, 0xFF)},
      {"cut inside an item header", Truncated(24)},
      {"cut inside item bytes", Truncated(kTwoItems.size() - 1)},
      {"trailing byte", trailing},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    CollectionPtr c(NewCollection());
    ASSERT_EQ(AddCollectionItem(c.get(), 1000, 1001, 3, "old"), noErr);
    HandlePtr flat = HandleOf(test.block);
    EXPECT_EQ(UnflattenCollectionFromHdl(c.get(), flat.get()), collectionVersionErr);
    EXPECT_EQ(CountCollectionItems(c.get()), 1);
    EXPECT_EQ(ItemText(c.get(), 1000, 1001), "old");
  }
}

}  // namespace
