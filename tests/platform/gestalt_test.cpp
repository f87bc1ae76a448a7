#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/system/gestalt.h"

namespace {

constexpr OSType kSelector = FOUR_CHAR_CODE("TsT1");

TEST(Gestalt, SystemVersionIsAnswered) {
  long version = 0;
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &version), noErr);
  EXPECT_EQ(version, kStandInSystemVersion);
  EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}

// The life of a selector a program registers: new, replace, delete, each
// refusing the state it does not apply to; a failed lookup leaves the
// response alone.
TEST(Gestalt, RegisteredSelectorLifecycle) {
  long value = 7;
  EXPECT_EQ(Gestalt(kSelector, &value), gestaltUndefSelectorErr);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ReplaceGestaltValue(kSelector, 1), gestaltUndefSelectorErr);
  EXPECT_EQ(DeleteGestaltValue(kSelector), gestaltUndefSelectorErr);

  long pointer = reinterpret_cast<long>(&value);  // values are pointer-sized
  ASSERT_EQ(NewGestaltValue(kSelector, pointer), noErr);
  EXPECT_EQ(NewGestaltValue(kSelector, 0), gestaltDupSelectorErr);
  long read = 0;
  ASSERT_EQ(Gestalt(kSelector, &read), noErr);
  EXPECT_EQ(reinterpret_cast<long*>(read), &value);

  EXPECT_EQ(ReplaceGestaltValue(kSelector, 0), noErr);
  ASSERT_EQ(Gestalt(kSelector, &read), noErr);
  EXPECT_EQ(read, 0);  // registered with a null value

  EXPECT_EQ(DeleteGestaltValue(kSelector), noErr);
  EXPECT_EQ(Gestalt(kSelector, &read), gestaltUndefSelectorErr);
  EXPECT_EQ(SetGestaltValue(kSelector, 3), noErr);  // registers
  EXPECT_EQ(SetGestaltValue(kSelector, 4), noErr);  // replaces
  ASSERT_EQ(Gestalt(kSelector, &read), noErr);
  EXPECT_EQ(read, 4);
  EXPECT_EQ(DeleteGestaltValue(kSelector), noErr);
}

// Only one of many threads racing to register a selector wins.
TEST(Gestalt, OneRegistrationWinsARace) {
  constexpr OSType selector = FOUR_CHAR_CODE("TsT2");
  std::vector<std::thread> threads;
  std::vector<OSErr> results(8, 1);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i, &results] { results[size_t(i)] = NewGestaltValue(selector, i + 1); });
  for (auto& t : threads) t.join();
  int won = 0;
  for (OSErr r : results) {
    EXPECT_TRUE(r == noErr || r == gestaltDupSelectorErr);
    won += r == noErr;
  }
  EXPECT_EQ(won, 1);
  EXPECT_EQ(DeleteGestaltValue(selector), noErr);
}

}  // namespace
