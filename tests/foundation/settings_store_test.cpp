/*
 * Tests Settings, a store of byte items keyed by tag and id, together with the DataStream it saves
 * to and reads from. Items are added, saved in insertion order to a CFDataStream, read back into
 * another store and compared byte for byte. Get copies no more than the room given and reports the
 * full size, while View points at an item's bytes without copying. Read refuses a malformed block
 * whole and keeps the items already held. Null, empty and refusing streams, and failed handle
 * allocations, each give their own status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/CString.h"
#include "platform/corefoundation.h"
#include "platform/system/memory.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"
#include "settings_test_util.h"

namespace {

using Bytes = std::vector<UInt8>;

// Lets unique_ptr release Core Foundation objects.
struct CFReleaser {
  void operator()(const void* ref) const { CFRelease(ref); }
};
using DataPtr = std::unique_ptr<const CFDataObject, CFReleaser>;

// The caller owns the new data through the returned pointer.
DataPtr DataOf(const Bytes& bytes) {
  return DataPtr(CFDataCreate(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size())));
}

Bytes BytesOf(CFDataRef data) {
  const UInt8* p = CFDataGetBytePtr(data);
  return Bytes(p, p + CFDataGetLength(data));
}

using settingstest::Record;

// A stream that refuses every byte, as a full or broken medium would.
class RefusingStream : public DataStream {
 public:
  // Marks the stream valid with a nonzero size, so Save and Read fail only because out and in
  // refuse.
  RefusingStream() {
    mValid = true;
    mSize = 16;
  }
  bool out(const void*, uint32_t) override { return false; }
  bool in(void*, uint32_t, uint32_t* got, int16_t* error) override {
    *got = 0;
    *error = 0;
    return false;
  }
};

TEST(Settings, SaveAndReadRoundTripThroughADataObject) {
  Settings saved;
  const UInt8 binary[] = {0, 0xFF, 0x80, 0};
  ASSERT_EQ(saved.Add(1000, 1001, binary, sizeof binary), noErr);
  ASSERT_EQ(saved.Add(FOUR_CHAR_CODE("KyWd"), -7, "Resolution", 10), noErr);
  ASSERT_EQ(saved.Add(FOUR_CHAR_CODE("KyWd"), 5001, "old", 3), noErr);
  // Same tag and id as the item before: the new bytes replace the old ones, and "Duplex" is read
  // back.
  ASSERT_EQ(saved.Add(FOUR_CHAR_CODE("KyWd"), 5001, "Duplex", 6), noErr);
  // A null pointer with size 0 makes an empty item, which still exists and reads back as "".
  ASSERT_EQ(saved.Add(FOUR_CHAR_CODE("isVs"), 5001, nullptr, 0), noErr);

  CFDataStream out;
  ASSERT_EQ(saved.Save(&out), noErr);
  CFDataStream in(out.getData());
  ASSERT_TRUE(in.valid());
  Settings restored;
  ASSERT_EQ(restored.Read(&in, 0), noErr);

  EXPECT_EQ(Record(restored, 1000, 1001), std::string(reinterpret_cast<const char*>(binary), 4));
  EXPECT_EQ(Record(restored, FOUR_CHAR_CODE("KyWd"), -7), "Resolution");
  EXPECT_EQ(Record(restored, FOUR_CHAR_CODE("KyWd"), 5001), "Duplex");
  EXPECT_EQ(Record(restored, FOUR_CHAR_CODE("isVs"), 5001), "");
  int32_t size = 0;
  EXPECT_EQ(restored.Get(FOUR_CHAR_CODE("KyWd"), 5002, nullptr, size), collectionItemNotFoundErr);

  // Saving the restored store gives the same bytes again.
  CFDataStream again;
  ASSERT_EQ(restored.Save(&again), noErr);
  // Saving the restored store gives exactly the first bytes, including the replaced item.
  EXPECT_EQ(BytesOf(again.getData()), BytesOf(out.getData()));
}

// The saved block lists the items in the order they were added, so a saved
// option model keeps the order of its record layout.
TEST(Settings, SavesItemsInTheOrderTheyWereAdded) {
  Settings settings;
  const UInt8 version[4] = {0, 0, 4, 0};
  const UInt8 pages[4] = {0, 0, 0, 1};
  ASSERT_EQ(settings.Add(1000, 1001, version, 4), noErr);
  ASSERT_EQ(settings.Add(FOUR_CHAR_CODE("KyWd"), 3001, "Page", 4), noErr);
  ASSERT_EQ(settings.Add(3000, 3002, pages, 4), noErr);
  CFDataStream out;
  ASSERT_EQ(settings.Save(&out), noErr);
  const Bytes expected = {
      0, 0, 0, 3,
      0, 0, 0x03, 0xE8, 0, 0, 0x03, 0xE9, 0, 0, 0, 4, 0, 0, 4, 0,
      'K', 'y', 'W', 'd', 0, 0, 0x0B, 0xB9, 0, 0, 0, 4, 'P', 'a', 'g', 'e',
      0, 0, 0x0B, 0xB8, 0, 0, 0x0B, 0xBA, 0, 0, 0, 4, 0, 0, 0, 1};
  EXPECT_EQ(BytesOf(out.getData()), expected);
}

TEST(Settings, StatusesOfSaveAndRead) {
  Settings settings;
  ASSERT_EQ(settings.Add(1, 2, "x", 1), noErr);
  EXPECT_EQ(settings.Save(nullptr), Settings::kBadStream);
  // A null stream gives kBadStream for both directions.
  EXPECT_EQ(settings.Read(nullptr, 0), Settings::kBadStream);

  DataPtr empty = DataOf({});
  CFDataStream overEmpty(empty.get());
  // Data with no bytes makes an invalid stream, unlike the default-constructed one below, which is
  // valid but empty.
  EXPECT_FALSE(overEmpty.valid());
  EXPECT_EQ(settings.Read(&overEmpty, 0), Settings::kBadStream);
  EXPECT_EQ(settings.Save(&overEmpty), Settings::kBadStream);

  CFDataStream fresh;  // valid, but holds nothing: nothing to read
  EXPECT_EQ(settings.Read(&fresh, 0), noErr);

  // A stream that takes or gives nothing fails the call; it is not a success.
  RefusingStream refusing;
  EXPECT_EQ(settings.Save(&refusing), Settings::kBadStream);
  EXPECT_EQ(settings.Read(&refusing, 0), Settings::kBadStream);

  PlatformFailNextHandleAllocations(2);  // neither heap nor temporary memory
  CFDataStream out;
  EXPECT_EQ(settings.Save(&out), memFullErr);
  // The failed Save leaves nothing in the stream.
  EXPECT_EQ(out.dataSize(), 0u);
  // Zero restores normal allocation so later calls and tests are not affected.
  PlatformFailNextHandleAllocations(0);
  EXPECT_EQ(settings.Save(&out), noErr);
  CFDataStream in(out.getData());
  PlatformFailNextHandleAllocations(2);
  EXPECT_EQ(settings.Read(&in, 0), memFullErr);
  PlatformFailNextHandleAllocations(0);
}

TEST(Settings, GetCopiesNoMoreThanTheRoomGiven) {
  Settings settings;
  ASSERT_EQ(settings.Add(1, 1, "abcdef", 6), noErr);
  char buffer[8];
  std::memset(buffer, '.', sizeof buffer);
  // With room for 3 of the item's 6 bytes, "abc" is copied, the rest of the buffer stays '.', and
  // size becomes 6.
  int32_t size = 3;
  ASSERT_EQ(settings.Get(1, 1, buffer, size), noErr);
  EXPECT_EQ(size, 6) << "the item's full size comes back";
  EXPECT_EQ(std::string(buffer, 8), "abc.....");
  size = 0;
  // A null buffer with size 0 asks only for the size.
  ASSERT_EQ(settings.Get(1, 1, nullptr, size), noErr);
  EXPECT_EQ(size, 6);
}

TEST(Settings, GetSettingsString) {
  Settings settings;
  ASSERT_EQ(settings.Add(FOUR_CHAR_CODE("LcNm"), 3, "Paper Size", 10), noErr);
  ASSERT_EQ(settings.Add(FOUR_CHAR_CODE("LcNm"), 4, "", 0), noErr);
  std::unique_ptr<CString> text(GetSettingsString(settings, FOUR_CHAR_CODE("LcNm"), 3));
  ASSERT_TRUE(text);
  EXPECT_STREQ(*text, "Paper Size");
  // An empty item gives null, the same as a missing one.
  EXPECT_EQ(GetSettingsString(settings, FOUR_CHAR_CODE("LcNm"), 4), nullptr);
  EXPECT_EQ(GetSettingsString(settings, FOUR_CHAR_CODE("LcNm"), 5), nullptr);
}

// A saved block of one item (tag 1, id 2, the bytes "ab"); see the
// collection's flattened form.
const Bytes kOneItem = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b'};

TEST(Settings, ForgedBlocksAreRefusedWhole) {
  Bytes inflated = kOneItem;
  // Each altered copy matches its case name: the count raised far past the single item, the size
  // made larger than the bytes left, and the size's top byte made huge.
  inflated[3] = 0xFF;
  Bytes longItem = kOneItem;
  longItem[15] = 9;
  Bytes huge = kOneItem;
  huge[12] = 0x7F;
  const struct {
    const char* name;
    Bytes block;
  } kCases[] = {
      {"truncated", Bytes(kOneItem.begin(), kOneItem.end() - 1)},
      {"count only", {0, 0, 0, 1}},
      {"inflated count", inflated},
      {"size past the end", longItem},
      {"huge size", huge},
      {"three bytes", {0, 0, 1}},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    DataPtr data = DataOf(test.block);
    CFDataStream stream(data.get());
    Settings settings;
    ASSERT_EQ(settings.Add(9, 9, "kept", 4), noErr);
    // The error comes back for every case, and the store keeps its existing item and takes nothing
    // from the block.
    EXPECT_EQ(settings.Read(&stream, 0), collectionVersionErr);
    EXPECT_EQ(Record(settings, 9, 9), "kept");
    EXPECT_EQ(Record(settings, 1, 2), "<missing>");
  }

  // A read shorter than the block is refused too.
  DataPtr data = DataOf(kOneItem);
  CFDataStream stream(data.get());
  Settings settings;
  // A limit two bytes short of the 18-byte block is refused like a truncated block.
  EXPECT_EQ(settings.Read(&stream, uint32_t(kOneItem.size() - 2)), collectionVersionErr);
  EXPECT_EQ(Record(settings, 1, 2), "<missing>");
}

TEST(CFDataStream, InGivesWhatRemains) {
  DataPtr data = DataOf({1, 2, 3, 4, 5});
  CFDataStream stream(data.get());
  ASSERT_TRUE(stream.valid());
  EXPECT_EQ(stream.dataSize(), 5u);
  UInt8 buffer[8] = {};
  uint32_t got = 99;
  int16_t error = 99;
  // Each in call gives the smaller of the request and what remains: 3 bytes, then the last 2, then
  // 0 and still true.
  ASSERT_TRUE(stream.in(buffer, 3, &got, &error));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(error, 0);
  ASSERT_TRUE(stream.in(buffer, 8, &got, &error));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[1], 5);
  ASSERT_TRUE(stream.in(buffer, 8, &got, &error));
  EXPECT_EQ(got, 0u);

  // Null data makes an invalid stream: its size is 0 and both out and in fail.
  CFDataStream null(static_cast<CFDataRef>(nullptr));
  EXPECT_FALSE(null.valid());
  EXPECT_EQ(null.dataSize(), 0u);
  EXPECT_FALSE(null.out("x", 1));
  EXPECT_FALSE(null.in(buffer, 1, &got, &error));
}

TEST(CFDataStream, ReadsItsDataInPlaceAndCopiesItBeforeAWrite) {
  DataPtr data = DataOf({1, 2, 3});
  CFDataStream stream(data.get());
  EXPECT_EQ(stream.getData(), data.get()) << "no copy to read";
  UInt8 first = 0;
  uint32_t got = 0;
  ASSERT_TRUE(stream.in(&first, 1, &got, nullptr));
  EXPECT_EQ(first, 1);
  // The first write copies the data into a new object and appends there, leaving the caller's data
  // as it was.
  ASSERT_TRUE(stream.out("x", 1));
  EXPECT_NE(stream.getData(), data.get());
  EXPECT_EQ(BytesOf(stream.getData()), (Bytes{1, 2, 3, 'x'}));
  EXPECT_EQ(BytesOf(data.get()), (Bytes{1, 2, 3})) << "the data read is never written";
  UInt8 rest[4] = {};
  // The read position survives the copy: the 3 bytes left are 2, 3 and 'x'.
  ASSERT_TRUE(stream.in(rest, 4, &got, nullptr));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(rest[2], 'x');
}

TEST(Settings, ViewGivesTheItemsBytesWhereTheyAre) {
  Settings settings;
  ASSERT_EQ(settings.Add(FOUR_CHAR_CODE("KyWd"), 5001, "Duplex", 6), noErr);
  ASSERT_EQ(settings.Add(FOUR_CHAR_CODE("isVs"), 5001, nullptr, 0), noErr);
  const void* data = nullptr;
  int32_t size = -1;
  // View points into the store without copying; the pointer is used at once, before the store
  // changes.
  ASSERT_EQ(settings.View(FOUR_CHAR_CODE("KyWd"), 5001, data, size), noErr);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "Duplex");
  ASSERT_EQ(settings.View(FOUR_CHAR_CODE("isVs"), 5001, data, size), noErr);
  EXPECT_EQ(size, 0);
  size = 99;
  EXPECT_EQ(settings.View(FOUR_CHAR_CODE("KyWd"), 5002, data, size), collectionItemNotFoundErr);
  // A missing item leaves size as it was.
  EXPECT_EQ(size, 99);
}

TEST(CFDataStream, OutAppends) {
  CFDataStream stream;
  ASSERT_TRUE(stream.valid());
  // A fresh stream is valid but holds no data until the first out.
  EXPECT_FALSE(stream.dataExists());
  EXPECT_TRUE(stream.out("ab", 2));
  EXPECT_TRUE(stream.out("cd", 2));
  EXPECT_EQ(stream.dataSize(), 4u);
  EXPECT_EQ(BytesOf(stream.getData()), (Bytes{'a', 'b', 'c', 'd'}));
}

}  // namespace
