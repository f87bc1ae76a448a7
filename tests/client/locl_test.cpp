// The localised-string cache, alone and behind the localisation service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/api/heap.h"
#include "client/api/locl_cache.h"
#include "client_helpers.h"

namespace {

using testing_client::ClientTest;
using testing_client::officeConfig;

// A server table as LOCL_getTree hands it over: arrays of new texts.
struct Table {
  // Parallel arrays of count entries.
  char** keys;
  char** values;
  int32_t count;
};
Table table(const std::vector<std::pair<const char*, const char*>>& pairs) {
  // Allocated with the client heap and not freed here; the tests hand them to locl_fill_cache.
  Table t{static_cast<char**>(meltrin_core_calloc(pairs.size(), sizeof(char*))),
          static_cast<char**>(meltrin_core_calloc(pairs.size(), sizeof(char*))), static_cast<int32_t>(pairs.size())};
  for (size_t i = 0; i < pairs.size(); ++i) {
    t.keys[i] = meltrin_core_strdup(pairs[i].first);
    t.values[i] = meltrin_core_strdup(pairs[i].second);
  }
  return t;
}
const std::pair<const char*, const char*> kSentinel{kLoclSentinelKey, kLoclSentinelValue};

std::string lookup(MeltrinSessionHandle* s, const char* context, const char* key) {
  // A non-null start value shows that the call really sets out: to a text on success and to null
  // on a miss.
  char* out = reinterpret_cast<char*>(0x1);
  int r = locl_getCachedStringWithContext(s, context, key, &out);
  EXPECT_EQ(r == 0, out != nullptr) << key;
  std::string text = r == 0 ? out : "<none>";
  meltrin_free(out);
  return text;
}

TEST(StringCache, TheSentinelSplitsTheTable) {
  MeltrinSessionHandle s{};
  // Pairs before the sentinel go to tree 0 and the rest to tree 1. With a context, "context_key"
  // is looked up in tree 0 first; then the plain key. Without one, tree 0 is searched before tree
  // 1.
  Table t = table({{"menu_open", "Open the menu"}, {"open", "context part"}, kSentinel, {"open", "Open"},
                   {"close", "Close"}, {"close", "Close it"}});
  ASSERT_EQ(locl_fill_cache(&s, t.keys, t.values, t.count), 0);
  EXPECT_EQ(lookup(&s, "menu", "open"), "Open the menu") << "menu_open in tree 0";
  EXPECT_EQ(lookup(&s, "file", "open"), "Open") << "file_open is missing: open in tree 1";
  EXPECT_EQ(lookup(&s, nullptr, "open"), "context part") << "without context tree 0 first";
  EXPECT_EQ(lookup(&s, nullptr, "close"), "Close it") << "the later of two pairs";
  EXPECT_EQ(lookup(&s, "x", "missing"), "<none>");
  MeltrinSessionHandle other{};
  // Entries are found only through the session handle that filled them.
  EXPECT_EQ(lookup(&other, nullptr, "open"), "<none>") << "entries belong to their session";
  locl_drop_cache(&s);
  EXPECT_EQ(lookup(&s, nullptr, "open"), "<none>");
}

TEST(StringCache, SentinelFirstOrMissingAndBadPairs) {
  MeltrinSessionHandle first{}, none{}, empty{};
  Table a = table({kSentinel, {"open", "Open"}});
  ASSERT_EQ(locl_fill_cache(&first, a.keys, a.values, a.count), 0);
  // A leading sentinel leaves tree 0 empty, so "menu_open" misses and "open" is found in tree 1.
  EXPECT_EQ(lookup(&first, "menu", "open"), "Open") << "tree 0 empty, tree 1 holds the rest";

  Table b = table({{"open", "Open"}, {"menu_open", "Menu"}});
  meltrin_free(b.values[0]);
  b.values[0] = nullptr;  // a pair without value is dropped
  ASSERT_EQ(locl_fill_cache(&none, b.keys, b.values, b.count), 0);
  EXPECT_EQ(lookup(&none, nullptr, "menu_open"), "Menu") << "without sentinel every pair is in tree 0";
  EXPECT_EQ(lookup(&none, nullptr, "open"), "<none>");

  // An empty or keyless table still succeeds; the keyless one has its values freed.
  ASSERT_EQ(locl_fill_cache(&empty, nullptr, nullptr, 0), 0);
  Table keyless = table({{"k", "v"}});
  meltrin_free(keyless.keys[0]);
  meltrin_free(keyless.keys);  // a reply whose key array is null
  ASSERT_EQ(locl_fill_cache(&empty, nullptr, keyless.values, keyless.count), 0) << "and frees its values";
  Table refill = table({{"open", "Newer"}});
  // Refilling the same session adds a newer entry that answers first; dropping the cache removes
  // both.
  ASSERT_EQ(locl_fill_cache(&first, refill.keys, refill.values, refill.count), 0);
  EXPECT_EQ(lookup(&first, nullptr, "open"), "Newer") << "the newer entry answers";
  for (MeltrinSessionHandle* s : {&first, &none, &empty}) locl_drop_cache(s);
  EXPECT_EQ(lookup(&first, nullptr, "open"), "<none>") << "both entries dropped";
}

TEST(StringCache, AnEmptyTableCachesNothing) {
  MeltrinSessionHandle s{};
  Table t = table({{"open", "Open"}});
  ASSERT_EQ(locl_fill_cache(&s, t.keys, t.values, t.count), 0);
  Table none = table({});
  EXPECT_EQ(locl_fill_cache(&s, none.keys, none.values, 0), 0);
  // An empty table adds no entry, so the earlier fill still answers.
  EXPECT_EQ(lookup(&s, nullptr, "open"), "Open") << "no newer, empty entry hides the filled one";
  locl_drop_cache(&s);
}

class Localisation : public ClientTest {
 protected:
  // Starts the server, connects and opens an en_US session; officeConfig is the default.
  void open(printserver::PrintServerConfig config = officeConfig()) {
    start(config);
    ASSERT_EQ(connect(), 0);
    ASSERT_EQ(LOCL_openSession(&h_, 0, "en_US", "UTF-8", &session_, nullptr), 0);
    ASSERT_EQ(session_.connection, &h_);
  }
  // The text of a key through the client, or "<code>".
  std::string text(const char* context, const char* key) {
    // As in lookup, the start value checks that the pointer is cleared on error.
    char* t = reinterpret_cast<char*>(0x1);
    int r = LOCL_getStringWithContext(&session_, context, key, &t, nullptr);
    std::string out = r == 0 && t != nullptr ? std::string(t) : "<" + std::to_string(r) + ">";
    if (r != 0) {
      EXPECT_EQ(t, nullptr) << "cleared first";
    } else {
      meltrin_free(t);
    }
    return out;
  }
  size_t exchanges(const char* operation) { return callsOf(operation).size(); }
  // The session ends with the test: the cache is process-wide, and the next
  // test's handle may well lie at the same address.
  void TearDown() override {
    // Closes the session only while it and its connection still exist, then always drops the
    // cache.
    if (session_.connection != nullptr && meltrin_get_hshx(&h_) != nullptr) LOCL_closeSession(&session_, nullptr);
    locl_drop_cache(&session_);
    ClientTest::TearDown();
  }

  MeltrinSessionHandle session_{};
};

TEST_F(Localisation, WithoutCacheTheServerIsAskedWithThenWithoutContext) {
  open();
  // Reopening into the same session_ with fr_FR makes the server answer in French.
  EXPECT_EQ(LOCL_openSession(&h_, 0, "fr_FR", "UTF-8", &session_, nullptr), 0);
  EXPECT_EQ(text(nullptr, "TRAY_1"), "Bac 1") << "the session's locale";
  ASSERT_EQ(LOCL_openSession(&h_, 0, "en_US", "UTF-8", &session_, nullptr), 0);
  EXPECT_EQ(text("vidInput1Name", "TRAY_1"), "Upper tray");
  // After the context miss (-100), one LOCL_getString is made.
  EXPECT_EQ(text("vidInput2Name", "TRAY_2"), "Tray 2") << "context miss (-100), then LOCL_getString";
  EXPECT_EQ(exchanges("LOCL_getString"), 1u);
  EXPECT_EQ(text("vidInput2Name", "nothing"), "<-100>");
  auto request = callsOf("LOCL_getStringWithContext").back().items;
  // The request sends the key as item 1, the context as item 2 and the session id as item 3.
  EXPECT_EQ(request[1].text, "nothing") << "key before context";
  EXPECT_EQ(request[2].text, "vidInput2Name");
  EXPECT_EQ(request[3].number, session_.session_id);
}

TEST_F(Localisation, TheCacheAnswersBeforeTheServer) {
  open();
  ASSERT_EQ(LOCL_cacheStrings(&session_, nullptr), 0);
  auto tree = callsOf("LOCL_getTree");
  ASSERT_EQ(tree.size(), 1u);
  // One LOCL_getTree is sent, and its last byte carries the session id.
  EXPECT_EQ(tree[0].payload, (std::vector<uint8_t>{9, 9, 9, 0, 0, 0, static_cast<uint8_t>(session_.session_id)}));
  size_t before = server_->calls().size();
  EXPECT_EQ(text("vidInput1Name", "TRAY_1"), "Upper tray");
  EXPECT_EQ(text("menu", "open"), "Open the menu");
  EXPECT_EQ(text("vidInput2Name", "TRAY_2"), "Tray 2") << "the plain key in tree 1";
  EXPECT_EQ(server_->calls().size(), before) << "no exchange";
  EXPECT_EQ(text("vidInput2Name", "nothing"), "<-100>");
  // A miss in the cache costs two exchanges: with context, then without.
  EXPECT_EQ(server_->calls().size(), before + 2) << "a miss asks the server twice";
}

TEST_F(Localisation, AnAnswerOtherThanMinus100IsFinal) {
  printserver::PrintServerConfig config = officeConfig();
  config.handlers["LOCL_getStringWithContext"].run = testing_client::replyingCode(-5);
  open(config);
  // Any answer other than -100 ends the lookup.
  EXPECT_EQ(text("vidInput2Name", "TRAY_2"), "<-5>");
  EXPECT_EQ(exchanges("LOCL_getString"), 0u) << "neither the cache nor LOCL_getString is asked again";
}

TEST_F(Localisation, ClosingDropsTheCacheAndCountsTheSessions) {
  open();
  const int open = locl_open_count();
  ASSERT_EQ(LOCL_cacheStrings(&session_, nullptr), 0);
  ASSERT_EQ(LOCL_closeSession(&session_, nullptr), 0);
  // A successful close lowers locl_open_count by one and drops the cache, so the next lookup goes
  // to a server that no longer knows the session.
  EXPECT_EQ(locl_open_count(), open - 1);
  EXPECT_EQ(text(nullptr, "open"), "<-5>") << "the cache is gone; the server knows the session no more";

  // Closing the same session again fails with -5 and leaves the count alone.
  EXPECT_EQ(LOCL_closeSession(&session_, nullptr), -5) << "a failed close";
  EXPECT_EQ(locl_open_count(), open - 1) << "leaves the count";

  // Reopening restores the count, and caching then works as before.
  ASSERT_EQ(LOCL_openSession(&h_, 0, "en_US", "UTF-8", &session_, nullptr), 0);
  EXPECT_EQ(locl_open_count(), open);
  ASSERT_EQ(LOCL_cacheStrings(&session_, nullptr), 0);
  size_t before = server_->calls().size();
  EXPECT_EQ(text(nullptr, "open"), "Open");
  EXPECT_EQ(server_->calls().size(), before) << "caching works as before";
  EXPECT_EQ(LOCL_closeSession(&session_, nullptr), 0);
}

TEST_F(Localisation, AFailedTableFetchCachesNothing) {
  printserver::PrintServerConfig config = officeConfig();
  config.handlers.erase("LOCL_getTree");
  open(config);
  // Without a LOCL_getTree handler, caching fails with MELTRIN_ERR_UNSUPPORTED, nothing is cached,
  // and lookups go to the server.
  EXPECT_EQ(LOCL_cacheStrings(&session_, nullptr), MELTRIN_ERR_UNSUPPORTED);
  EXPECT_EQ(text(nullptr, "open"), "Open") << "from the server";
}

}  // namespace
