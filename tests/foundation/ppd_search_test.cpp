#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ppd/BoyerMoore.h"
#include "ppd/TextTable.h"

namespace {

long Find(const std::string& data, const std::string& pattern, bool sensitive, long offset = 0) {
  BoyerMoore search;
  search.SetCaseSensitve(sensitive);
  search.SetSearchData(data.data(), long(data.size()));
  return search.Search(offset, pattern.data(), short(pattern.size()));
}

TEST(BoyerMoore, Cases) {
  const struct {
    std::string data, pattern;
    bool sensitive;
    long offset, found;
  } kCases[] = {
      {"xxabcxx", "abc", true, 0, 2},
      {"xxAbcxx", "abc", true, 0, -1},
      {"xxAbcxx", "abc", false, 0, 2},
      {"xxabcxx", "ABC", false, 0, 2},
      {"abc", "abcd", true, 0, -1},
      {"abc", "", true, 0, -1},
      {"abcb", "b", true, 0, 1},
      {"abcb", "b", true, 2, 1},  // counted from the offset
      {"abcb", "b", true, 4, -1},
      {"abcb", "b", true, 5, -1},
      {"abcb", "b", true, -1, -1},
      {"aaab", "aab", true, 0, 1},
      {"xabcabd", "abd", true, 0, 4},
      {"*PCFileName: \"VEK.PPD\"", "*PCFileName", true, 0, 0},
      {"[\\]^_`{|}", "{|}", false, 0, 6},  // only letters fold
      {"@", "`", false, 0, -1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.data + " / " + test.pattern);
    EXPECT_EQ(Find(test.data, test.pattern, test.sensitive, test.offset), test.found);
  }
}

// Every search agrees with a plain scan, both case settings, on text where
// near-misses are common.
TEST(BoyerMoore, AgreesWithAPlainScan) {
  std::mt19937 random(7);
  const char alphabet[] = "abAB*";
  auto text = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet[random() % 5];
    return s;
  };
  auto fold = [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 0x20 : c); };
  for (int round = 0; round < 3000; ++round) {
    std::string data = text(random() % 40);
    std::string pattern = text(1 + random() % 5);
    bool sensitive = random() % 2;
    auto same = [&](char a, char b) { return sensitive ? a == b : fold(a) == fold(b); };
    auto it = std::search(data.begin(), data.end(), pattern.begin(), pattern.end(), same);
    long expected = it == data.end() ? -1 : long(it - data.begin());
    ASSERT_EQ(Find(data, pattern, sensitive), expected) << data << " / " << pattern << " " << sensitive;
  }
}

TEST(BoyerMoore, PatternForms) {
  BoyerMoore search;
  const unsigned char prefixed[] = {3, 'P', 'P', 'D', 'x'};
  search.SetSearchString(prefixed);
  EXPECT_EQ(search.GetSearchStringLength(), 3);
  char out[257];
  EXPECT_STREQ(search.GetSearchString(out), "PPD");
  EXPECT_TRUE(search.GetCaseSensitive());
  search.SetCaseSensitve(false);
  EXPECT_FALSE(search.GetCaseSensitive());

  std::string data = "a ppd file";
  search.SetSearchData(data.data(), long(data.size()));
  EXPECT_EQ(search.Search(), 2);
  EXPECT_EQ(search.Search(1, prefixed), 1);

  // The longest pattern is 256 bytes; more is cut.
  std::string longPattern(300, 'q');
  std::string longData = "z" + std::string(256, 'q');
  search.SetSearchData(longData.data(), long(longData.size()));
  EXPECT_EQ(search.Search(0, longPattern.data(), short(longPattern.size())), 1);
  EXPECT_EQ(search.GetSearchStringLength(), 256);
}

// The reader's text table finds the earliest entry of a text that the
// caller accepts, however often the table has grown: entries of one text
// come back in the order they were added.
TEST(TextTable, EqualTextsComeBackInTheOrderTheyWereAdded) {
  std::vector<std::string> texts;
  ppdtext::TextTable table;
  auto textOf = [&](uint32_t id) -> const std::string& { return texts[id]; };
  for (uint32_t id = 0; id < 1200; ++id) {
    texts.push_back("k" + std::to_string(id % 37 == 0 ? 1 : id % 11));
    ASSERT_TRUE(table.Add(id, texts.back()));
  }
  for (int k = 0; k < 11; ++k) {
    const std::string text = "k" + std::to_string(k);
    SCOPED_TRACE(text);
    std::vector<int64_t> expected, found;
    for (uint32_t id = 0; id < texts.size(); ++id) {
      if (texts[id] == text) expected.push_back(id);
    }
    for (int64_t last = -1;;) {
      int64_t id = table.Find(text, textOf, [&](uint32_t candidate) { return int64_t(candidate) > last; });
      if (id == ppdtext::TextTable::kNone) break;
      found.push_back(last = id);
    }
    EXPECT_EQ(found, expected);
  }
  EXPECT_EQ(table.Find("k11", textOf), ppdtext::TextTable::kNone);
}

// One seed serves every copy of the reader in the process (each bundle
// links its own, and a parsed document may pass between them): the first
// to ask registers it, the others read it. Each draw is fresh from the
// kernel, nothing fixed for the process that its C library also uses.
TEST(TextTable, EveryCopyHashesWithTheProcesssOneFreshSeed) {
  const uint64_t seed = ppdtext::HashSeed();
  long registered = 0;
  ASSERT_EQ(Gestalt(ppdtext::kHashSeedSelector, &registered), noErr);
  EXPECT_EQ(uint64_t(registered), seed);
  EXPECT_EQ(ppdtext::DrawHashSeed(), seed);  // as another bundle's copy draws it

  std::set<uint64_t> drawn;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(DeleteGestaltValue(ppdtext::kHashSeedSelector), noErr);
    drawn.insert(ppdtext::DrawHashSeed());
  }
  EXPECT_EQ(drawn.size(), 4u);
  ASSERT_EQ(DeleteGestaltValue(ppdtext::kHashSeedSelector), noErr);
  ASSERT_EQ(NewGestaltValue(ppdtext::kHashSeedSelector, long(seed)), noErr);
}

}  // namespace
