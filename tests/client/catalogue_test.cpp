// Every operation of the client against bytes written out by hand: the name
// and service version each exchange carries, its request payload, how its
// reply is taken apart, and whether its exchange runs under the caller's
// ticket. Version 9 connections, where no item is encrypted, so the bytes
// are the marshalling alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "client_helpers.h"

namespace {

using testing_client::ClientTest;
using testing_client::freeTexts;
using Bytes = std::vector<uint8_t>;

// Version 9 is used throughout: connectAs checks the connection settled on it, and at this version
// the recorded payloads are the marshalled items with nothing encrypted.
constexpr int kVersion = 9;

// Wire items: "%n" and "%l" big-endian, a present nullable string (tag 5,
// bytes, NUL), a present "%O" marker and an absent one.
Bytes n32(int32_t v) {
  // Big-endian, through an unsigned value so negative numbers keep their bits: n32(1) is 00 00 00
  // 01 and n32(-5) is FF FF FF FB.
  auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
          static_cast<uint8_t>(u)};
}
Bytes n64(int64_t v) {
  // High word first, then low: n64(12) is eight bytes, 00 00 00 00 00 00 00 0C.
  Bytes b = n32(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
  Bytes low = n32(static_cast<int32_t>(v));
  b.insert(b.end(), low.begin(), low.end());
  return b;
}
Bytes str(const char* s) {
  // Room for the tag, the text and its NUL: str("ab") is the four bytes 5, 'a', 'b', 0, since
  // memcpy copies the text together with its NUL after the tag.
  Bytes b(std::strlen(s) + 2, 0);
  b[0] = 5;
  std::memcpy(b.data() + 1, s, b.size() - 1);
  return b;
}
const Bytes kEmpty{5, 0};  // a present, empty nullable string
// kNotWanted and kNull are the same single 0 byte: an absent out-value marker and an absent string
// look alike on the wire, and the tests pick the name by role.
const Bytes kWanted{9};
const Bytes kNotWanted{0};
const Bytes kNull{0};

// Joins the parts in order into one byte vector.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A reply payload sent as the bytes are (no item is encrypted at version 9).
printserver::HandlerRun replying(Bytes bytes) {
  // The handler ignores the request and writes each byte through tag, so the reply the client
  // reads is exactly the given bytes.
  return [bytes](const std::vector<printserver::Item>&, printserver::ReplyWriter& out, printserver::CallContext&) {
    for (uint8_t b : bytes) out.tag(b);
    return std::optional<int32_t>();
  };
}

class Catalogue : public ClientTest {
 protected:
  void connectAs(const char* user, const char* password) {
    // Every catalogue connection is made with type trpc at kVersion and the given account.
    ASSERT_EQ(ClientTest::connect(&h_, "trpc", kVersion, user, password), 0);
    ASSERT_EQ(h_.version, kVersion);
  }
  // The last exchange of that name: its service version and payload.
  void expectLast(const std::string& operation, int major, int minor, const Bytes& payload) {
    // Only the last recorded exchange of the name is checked, so an operation made several times
    // is checked against its latest call.
    auto calls = callsOf(operation);
    ASSERT_FALSE(calls.empty()) << operation;
    EXPECT_EQ(calls.back().major, major) << operation;
    EXPECT_EQ(calls.back().minor, minor) << operation;
    EXPECT_EQ(calls.back().payload, payload) << operation;
  }
};

TEST_F(Catalogue, RequestsNamesAndServiceVersions) {
  start();
  connectAs("admin", "s3cret");
  // Request items travel last parameter first: AUTH_verifyPassword's payload holds the password
  // before the user, each as a present string.
  expectLast("AUTH_verifyPassword", 1, 2, cat({str("s3cret"), str("admin")}));

  using Open = int (*)(MeltrinServerHandle*, MeltrinSessionHandle*, MeltrinTicket*);
  using Close = int (*)(MeltrinSessionHandle*, MeltrinTicket*);
  struct Service {
    const char* prefix;
    Open open;
    Close close;
    int major, minor;
  };
  // Each service pairs its open and close functions with the service version both exchanges must
  // carry, for example JOBM at 3.22.
  for (const Service& s : {Service{"ACCT", ACCT_openSession, ACCT_closeSession, 1, 3},
                           Service{"ATTR", ATTR_openSession, ATTR_closeSession, 2, 4},
                           Service{"FONT", FONT_openSession, FONT_closeSession, 4, 0},
                           Service{"JOBM", JOBM_openSession, JOBM_closeSession, 3, 22}}) {
    const std::string prefix = s.prefix;
    MeltrinSessionHandle session{};
    ASSERT_EQ(s.open(&h_, &session, nullptr), 0) << prefix;
    // An open sends the marker for its session out-value, then the connection's password and user,
    // so the account goes with every open.
    expectLast(prefix + "_openSession", s.major, s.minor, cat({kWanted, str("s3cret"), str("admin")}));
    // The value query is checked while the session is open; reversing its parameters gives the
    // payload: count wanted, numbers not wanted (null was passed), values wanted, then the name,
    // the 1 and the session id.
    if (prefix == "ATTR") {
      char** values = nullptr;
      int32_t count = 0;
      ATTR_getAttributeValues(&session, 1, "vidMultiple", &values, nullptr, &count, nullptr);
      expectLast("ATTR_getAttributeValues", 2, 4,
                 cat({kWanted, kNotWanted, kWanted, str("vidMultiple"), n32(1), n32(session.session_id)}));
    }
    ASSERT_EQ(s.close(&session, nullptr), 0) << prefix;
    // A close sends nothing but the session id.
    expectLast(prefix + "_closeSession", s.major, s.minor, n32(session.session_id));
  }

  MeltrinSessionHandle dl{};
  ASSERT_EQ(trpc_physical_trpc_blocking_DL_openSession(&h_, "t1", "t2", "t3", "t4", "t5", &dl, nullptr), 0);
  // The five texts go in reverse order, t5 first, after the session marker.
  expectLast("DL_openSession", 1, 6, cat({kWanted, str("t5"), str("t4"), str("t3"), str("t2"), str("t1")}));
  ASSERT_EQ(DL_cancel(&dl, nullptr), 0);
  expectLast("DL_cancel", 1, 6, n32(dl.session_id));

  int32_t count = 0;
  ASSERT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  // DEV_getNumDevices sends an empty payload: not even its count gets a marker.
  expectLast("DEV_getNumDevices", 1, 18, Bytes{});
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, nullptr, &count, nullptr), 0);
  // Only the asked-for outputs are marked: reversed, the count is wanted and the names, passed as
  // null, are not; the same reading explains the lines below.
  expectLast("DEV_getPrettyDeviceNameList", 1, 18, cat({kWanted, kNotWanted}));
  MeltrinDeviceInfo* info = nullptr;
  ASSERT_EQ(DEV_getInfo(&h_, 1, &info, nullptr), 0);
  expectLast("DEV_getInfo", 1, 18, cat({kWanted, n32(1)}));
  EXPECT_EQ(DEV_freeInfo(&h_, info, nullptr), 0);
  char* first = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 1, &first, nullptr, nullptr), 0);
  // The second message's output was passed null, so its 0 marker comes before the first message's
  // wanted marker.
  expectLast("DEV_getMessages", 1, 18, cat({kNotWanted, kWanted, n32(1)}));
  ASSERT_EQ(DEV_getTrayInfo(&h_, 1, nullptr, &count, nullptr), 0);
  expectLast("DEV_getTrayInfo", 1, 18, cat({kWanted, kNotWanted, n32(1)}));

  char** keys = nullptr;
  ASSERT_EQ(FEAT_getFeatureList(&h_, &keys, nullptr, &count, nullptr), 0);
  expectLast("FEAT_getFeatureList", 2, 0, cat({kWanted, kNotWanted, kWanted}));
  freeTexts(keys, count);

  MeltrinServerInfo* server = nullptr;
  ASSERT_EQ(SERVER_getInfo(&h_, &server, nullptr), 0);
  expectLast("SERVER_getInfo", 1, 5, kWanted);
  // SERVER_freeInfo is called with a null connection and still returns 0.
  EXPECT_EQ(SERVER_freeInfo(nullptr, server, nullptr), 0);

  ASSERT_EQ(INIT_serverIsReady(&h_, nullptr), 0);
  // INIT_serverIsReady's exchange is named are_all_services_ready and carries service version 0.0
  // with an empty payload.
  expectLast("are_all_services_ready", 0, 0, Bytes{});
}

TEST_F(Catalogue, LocalisationRequests) {
  start();
  connectAs(nullptr, nullptr);
  MeltrinSessionHandle s{};
  ASSERT_EQ(LOCL_openSession(&h_, 3, "fr_FR", "ISO-8859-1", &s, nullptr), 0);
  // Reversed: the session marker, the encoding, the locale, then the number 3 as a four-byte item.
  expectLast("LOCL_openSession", 1, 4, cat({kWanted, str("ISO-8859-1"), str("fr_FR"), n32(3)}));
  const Bytes id = n32(s.session_id);

  char* text = nullptr;
  // With a context, both a LOCL_getStringWithContext and a LOCL_getString exchange are recorded
  // for the key, and the text returned is the localised string.
  ASSERT_EQ(LOCL_getStringWithContext(&s, "ctx", "TRAY_1", &text, nullptr), 0) << "-100 with the context";
  expectLast("LOCL_getStringWithContext", 1, 4, cat({kWanted, str("TRAY_1"), str("ctx"), id}));
  expectLast("LOCL_getString", 1, 4, cat({kWanted, str("TRAY_1"), id}));
  EXPECT_STREQ(text, "Bac 1");
  meltrin_free(text);
  text = nullptr;
  ASSERT_EQ(LOCL_getStringWithContext(&s, nullptr, "TRAY_1", &text, nullptr), 0);
  // A null context goes out as the single byte 0.
  expectLast("LOCL_getStringWithContext", 1, 4, cat({kWanted, str("TRAY_1"), kNull, id}));
  meltrin_free(text);

  ASSERT_EQ(LOCL_cacheStrings(&s, nullptr), 0);
  // LOCL_cacheStrings fetches the whole table with one LOCL_getTree exchange marking all three of
  // its outputs wanted.
  expectLast("LOCL_getTree", 1, 4, cat({kWanted, kWanted, kWanted, id}));
  ASSERT_EQ(LOCL_closeSession(&s, nullptr), 0);
  expectLast("LOCL_closeSession", 1, 4, id);

  int32_t count = 0;
  char** names = nullptr;
  char* name = nullptr;
  ASSERT_EQ(LOCL_getLocales(&h_, nullptr, &count, nullptr), 0);
  expectLast("LOCL_getLocales", 1, 4, cat({kWanted, kNotWanted}));
  ASSERT_EQ(LOCL_getEncodings(&h_, &names, nullptr, nullptr), 0);
  expectLast("LOCL_getEncodings", 1, 4, cat({kNotWanted, kWanted}));
  freeTexts(names, 2);
  ASSERT_EQ(LOCL_getDefaultLocale(&h_, &name, nullptr), 0);
  expectLast("LOCL_getDefaultLocale", 1, 4, kWanted);
  meltrin_free(name);
  ASSERT_EQ(LOCL_getDefaultEncoding(&h_, nullptr, nullptr), 0);
  // With its only output null, the payload is one not-wanted marker.
  expectLast("LOCL_getDefaultEncoding", 1, 4, kNotWanted);
}

// Replies written byte by byte: the result first, then the out-values, last
// parameter first; records fill their fields last first.
TEST_F(Catalogue, RepliesTakenApart) {
  // Every reply below starts with the result code 0, then the out-values, the present ones each
  // beginning with the byte 5.
  const Bytes ok = n32(0);
  startWith([&](printserver::PrintServerConfig& c) {
    // Result 0, a present marker, then 77, which becomes the session id.
    c.handlers["ATTR_openSession"].run = replying(cat({ok, {5}, n32(77)}));
    c.handlers["DEV_getMessages"].run = replying(cat({ok, str("second"), str("first")}));
    // An array: present marker, count 2, the byte 4, then the entries; kNull as the first entry
    // yields a null element, not an empty text.
    c.handlers["DEV_getPrettyDeviceNameList"].run = replying(cat({ok, {5}, n32(2), {4}, kNull, str("b")}));
    // Values come before keys, being the later parameter; the second key is absent.
    c.handlers["FEAT_getFeatureList"].run =
        replying(cat({ok, {5}, n32(2), {4}, str("v1"), str("v2"), {4}, str("k1"), kNull}));
    c.handlers["ATTR_getAttributeValues"].run =
        replying(cat({ok, {5}, n32(2), {4}, n32(7), n32(8), {4}, str("a"), str("b")}));
    // A record: result, the byte 3, then its fields last first, field8 = 11 down to field1 = 14,
    // with the number list as count 2, the byte 4 and the numbers 5 and 6.
    c.handlers["DEV_getInfo"].run = replying(
        cat({ok, {3}, n32(11), n64(12), str("ver"), str("model"), n32(2), {4}, n32(5), n32(6), n32(13), n32(14)}));
    // The server record likewise runs from field11 down to text1, its numbers before its texts.
    c.handlers["SERVER_getInfo"].run = replying(cat(
        {ok, {3}, n64(1), n64(2), n32(3), n32(4), n32(5), n32(6), str("e"), str("d"), str("c"), str("b"), str("a")}));
    // Two tray entries: the first a full record (eight numbers, a one-entry number list, a
    // one-entry media list, a one-entry text list, two numbers and two texts), the second kNull.
    c.handlers["DEV_getTrayInfo"].run =
        replying(cat({ok,     {5},         n32(2),  {4},     {3},       n64(1),    n64(2), n32(3), n32(4),
                      n32(5), n32(6),      n32(7),  n32(8),  n32(1),    {4},       n32(9), {4},    str("media"),
                      {4},    str("text"), n32(10), n32(11), str("t2"), str("t1"), kNull}));
    // LOCL_getTree's values array, then its keys.
    c.handlers["LOCL_getTree"].run =
        replying(cat({ok, {5}, n32(2), {4}, str("V1"), str("V2"), {4}, str("K1"), str("K2")}));
    c.handlers["LOCL_getDefaultLocale"].run = replying(cat({ok, str("xx_XX")}));
    c.handlers["DEV_getNumDevices"].run = replying(n32(5));
  });
  connectAs(nullptr, nullptr);

  MeltrinSessionHandle session{};
  ASSERT_EQ(ATTR_openSession(&h_, &session, nullptr), 0);
  EXPECT_EQ(session.session_id, 77);
  // The opened session handle records the connection it belongs to.
  EXPECT_EQ(session.connection, &h_);

  char* first = nullptr;
  char* second = nullptr;
  ASSERT_EQ(DEV_getMessages(&h_, 0, &first, &second, nullptr), 0);
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(second, "second") << "the second message comes first";
  meltrin_free(first);
  meltrin_free(second);

  char** names = nullptr;
  int32_t count = 0;
  ASSERT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  // The absent first entry comes back as a null pointer.
  EXPECT_EQ(names[0], nullptr);
  EXPECT_STREQ(names[1], "b");
  freeTexts(names, count);

  char** keys = nullptr;
  char** values = nullptr;
  ASSERT_EQ(FEAT_getFeatureList(&h_, &keys, &values, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(values[0], "v1") << "values before keys";
  EXPECT_STREQ(values[1], "v2");
  EXPECT_STREQ(keys[0], "k1");
  EXPECT_EQ(keys[1], nullptr);
  freeTexts(keys, count);
  freeTexts(values, count);

  int32_t* numbers = nullptr;
  ASSERT_EQ(ATTR_getAttributeValues(&session, 0, "x", &values, &numbers, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(numbers[0], 7);
  EXPECT_EQ(numbers[1], 8);
  EXPECT_STREQ(values[0], "a");
  EXPECT_STREQ(values[1], "b");
  freeTexts(values, count);
  meltrin_free(numbers);

  MeltrinDeviceInfo* device = nullptr;
  ASSERT_EQ(DEV_getInfo(&h_, 0, &device, nullptr), 0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->field8, 11);
  EXPECT_EQ(device->field7, 12);
  EXPECT_STREQ(device->version, "ver");
  EXPECT_STREQ(device->model, "model");
  ASSERT_EQ(device->number_count, 2);
  EXPECT_EQ(device->numbers[0], 5);
  EXPECT_EQ(device->numbers[1], 6);
  EXPECT_EQ(device->field2, 13);
  EXPECT_EQ(device->field1, 14);
  EXPECT_EQ(DEV_freeInfo(&h_, device, nullptr), 0);

  MeltrinServerInfo* server = nullptr;
  ASSERT_EQ(SERVER_getInfo(&h_, &server, nullptr), 0);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->field11, 1);
  EXPECT_EQ(server->field10, 2);
  EXPECT_EQ(server->field9, 3);
  EXPECT_EQ(server->field8, 4);
  EXPECT_EQ(server->field7, 5);
  EXPECT_EQ(server->field6, 6);
  EXPECT_STREQ(server->text5, "e");
  EXPECT_STREQ(server->text4, "d");
  EXPECT_STREQ(server->text3, "c");
  EXPECT_STREQ(server->text2, "b");
  EXPECT_STREQ(server->text1, "a");
  EXPECT_EQ(SERVER_freeInfo(nullptr, server, nullptr), 0);

  MeltrinTrayInfo** trays = nullptr;
  ASSERT_EQ(DEV_getTrayInfo(&h_, 0, &trays, &count, nullptr), 0);
  ASSERT_EQ(count, 2);
  ASSERT_NE(trays[0], nullptr);
  // The kNull entry leaves the second tray null.
  EXPECT_EQ(trays[1], nullptr);
  const MeltrinTrayInfo& t = *trays[0];
  // The fields fill from field16 downwards in the order the reply's numbers arrived.
  EXPECT_EQ(t.field16, 1);
  EXPECT_EQ(t.field15, 2);
  EXPECT_EQ(t.field14, 3);
  EXPECT_EQ(t.field13, 4);
  EXPECT_EQ(t.field12, 5);
  EXPECT_EQ(t.field11, 6);
  EXPECT_EQ(t.field10, 7);
  EXPECT_EQ(t.field9, 8);
  ASSERT_EQ(t.list_count, 1);
  EXPECT_EQ(t.numbers[0], 9);
  EXPECT_STREQ(t.media_names[0], "media") << "the 11th item";
  EXPECT_STREQ(t.texts[0], "text") << "the 12th item";
  EXPECT_EQ(t.field4, 10);
  EXPECT_EQ(t.field3, 11);
  EXPECT_STREQ(t.text2, "t2");
  EXPECT_STREQ(t.text1, "t1");
  testing_client::freeTrays(trays, count);

  MeltrinSessionHandle locl{};
  ASSERT_EQ(LOCL_openSession(&h_, 0, "en_US", "UTF-8", &locl, nullptr), 0);
  // After caching, the lookup returns V2 for K2, the value at K2's position in the tree.
  ASSERT_EQ(LOCL_cacheStrings(&locl, nullptr), 0);
  char* text = nullptr;
  ASSERT_EQ(LOCL_getStringWithContext(&locl, nullptr, "K2", &text, nullptr), 0);
  EXPECT_STREQ(text, "V2") << "the values array came before the keys";
  meltrin_free(text);
  EXPECT_EQ(LOCL_closeSession(&locl, nullptr), 0);

  char* name = nullptr;
  ASSERT_EQ(LOCL_getDefaultLocale(&h_, &name, nullptr), 0);
  EXPECT_STREQ(name, "xx_XX");
  meltrin_free(name);

  count = 0;
  // count is reset so that the 5 can only come from the reply.
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 5) << "the reply's one value is the count";
}

// Where each operation's exchange runs: a one-hop operation's exchange,
// and the readiness check's, report their progress to the caller's ticket;
// a two-hop operation's exchange runs under an inner ticket, so the
// caller's ticket sees only its end.
TEST_F(Catalogue, WhichTicketTheExchangeRunsUnder) {
  // Two progress messages per call: a one-hop exchange then shows three steps on the caller's
  // ticket, a two-hop one only one.
  startWith([](printserver::PrintServerConfig& c) { c.progressMessages = 2; });
  connectAs(nullptr, nullptr);
  MeltrinSessionHandle attr{}, locl{}, acct{};
  // Sessions opened beforehand for the cases that need one; ACCT, ATTR and LOCL are closed by
  // cases of their own.
  ASSERT_EQ(ATTR_openSession(&h_, &attr, nullptr), 0);
  ASSERT_EQ(LOCL_openSession(&h_, 0, "en_US", "UTF-8", &locl, nullptr), 0);
  ASSERT_EQ(ACCT_openSession(&h_, &acct, nullptr), 0);

  char** names = nullptr;
  char** keys = nullptr;
  char** values = nullptr;
  int32_t* numbers = nullptr;
  int32_t count = 0;
  char* text = nullptr;
  char* other = nullptr;
  MeltrinDeviceInfo* device = nullptr;
  MeltrinServerInfo* server = nullptr;
  MeltrinTrayInfo** trays = nullptr;
  MeltrinSessionHandle opened{};
  struct Case {
    const char* name;
    std::function<int(MeltrinTicket*)> start;
    int steps;  // on the caller's ticket: progress messages + 1, or 1
  };
  // All cases share the output variables above; each is released and reset after its case.
  const Case cases[] = {
      {"DEV_getPrettyDeviceNameList",
       [&](MeltrinTicket* t) { return DEV_getPrettyDeviceNameList(&h_, &names, &count, t); }, 3},
      {"DEV_getInfo", [&](MeltrinTicket* t) { return DEV_getInfo(&h_, 0, &device, t); }, 3},
      {"DEV_getTrayInfo", [&](MeltrinTicket* t) { return DEV_getTrayInfo(&h_, 0, &trays, &count, t); }, 3},
      {"FEAT_getFeatureList", [&](MeltrinTicket* t) { return FEAT_getFeatureList(&h_, &keys, &values, &count, t); }, 3},
      {"SERVER_getInfo", [&](MeltrinTicket* t) { return SERVER_getInfo(&h_, &server, t); }, 3},
      {"LOCL_getLocales", [&](MeltrinTicket* t) { return LOCL_getLocales(&h_, &names, &count, t); }, 3},
      {"LOCL_getDefaultLocale", [&](MeltrinTicket* t) { return LOCL_getDefaultLocale(&h_, &text, t); }, 3},
      {"LOCL_getEncodings", [&](MeltrinTicket* t) { return LOCL_getEncodings(&h_, &names, &count, t); }, 3},
      {"LOCL_getDefaultEncoding", [&](MeltrinTicket* t) { return LOCL_getDefaultEncoding(&h_, &text, t); }, 3},
      {"ATTR_getAttributeValues",
       [&](MeltrinTicket* t) { return ATTR_getAttributeValues(&attr, 0, "vidMultiple", &values, &numbers, &count, t); },
       3},
      {"AUTH_verifyPassword", [&](MeltrinTicket* t) { return AUTH_verifyPassword(&h_, "admin", "s3cret", t); }, 3},
      {"INIT_serverIsReady", [&](MeltrinTicket* t) { return INIT_serverIsReady(&h_, t); }, 3},
      {"ACCT_closeSession", [&](MeltrinTicket* t) { return ACCT_closeSession(&acct, t); }, 3},
      {"ATTR_closeSession", [&](MeltrinTicket* t) { return ATTR_closeSession(&attr, t); }, 3},
      {"DEV_getNumDevices", [&](MeltrinTicket* t) { return DEV_getNumDevices(&h_, &count, t); }, 1},
      {"DEV_getMessages", [&](MeltrinTicket* t) { return DEV_getMessages(&h_, 0, &text, &other, t); }, 1},
      {"FONT_openSession", [&](MeltrinTicket* t) { return FONT_openSession(&h_, &opened, t); }, 1},
      {"LOCL_getStringWithContext",
       [&](MeltrinTicket* t) { return LOCL_getStringWithContext(&locl, "menu", "open", &text, t); }, 1},
      {"LOCL_cacheStrings", [&](MeltrinTicket* t) { return LOCL_cacheStrings(&locl, t); }, 1},
      {"LOCL_closeSession", [&](MeltrinTicket* t) { return LOCL_closeSession(&locl, t); }, 1},
      {"INIT_setTimeout", [&](MeltrinTicket* t) { return INIT_setTimeout(&h_, 0, t); }, 1},
  };
  for (const Case& c : cases) {
    MeltrinTicket ticket{};
    ASSERT_EQ(c.start(&ticket), 0) << c.name;
    // Starting the call ties the ticket to the connection it runs on.
    EXPECT_EQ(ticket.server, &h_) << c.name;
    int32_t steps = 0, result = -1;
    // Waits for the end, reading the progress steps seen on this ticket and the call's result,
    // then destroys the ticket.
    ASSERT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, &steps, &result), 0) << c.name;
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
    // Release what the call handed back.
    freeTexts(names, count);
    freeTexts(keys, count);
    freeTexts(values, count);
    testing_client::freeTrays(trays, count);
    meltrin_free(numbers);
    meltrin_free(text);
    meltrin_free(other);
    DEV_freeInfo(&h_, device, nullptr);
    SERVER_freeInfo(nullptr, server, nullptr);
    // Resetting to null keeps a later case's frees away from results that were already released.
    names = keys = values = nullptr;
    trays = nullptr;
    numbers = nullptr;
    text = other = nullptr;
    device = nullptr;
    server = nullptr;
  }
  // The FONT session opened by its case is closed here.
  EXPECT_EQ(FONT_closeSession(&opened, nullptr), 0);
}

// The colour services, all one-hop: colour settings (CLDF_) and colour
// profiles with their mapping (COLR_, ICCM_), each at service version 1.0.
TEST_F(Catalogue, ColourRequests) {
  start();
  connectAs(nullptr, nullptr);
  MeltrinSessionHandle unknown{};
  // With no device the open answers 1; the payload shows the 2 sent as the single byte 2, the
  // empty texts as present empty strings and the null device as the byte 0.
  EXPECT_EQ(CLDF_openSession(&h_, nullptr, "", "", "", "", 2, &unknown, nullptr), 1) << "no device";
  expectLast("CLDF_openSession", 1, 0, cat({kWanted, {2}, kEmpty, kEmpty, kEmpty, kEmpty, kNull}));
  MeltrinSessionHandle s{};
  ASSERT_EQ(CLDF_openSession(&h_, "Torvo C9000 (front office)", "t1", "t2", "t3", "t4", 2, &s, nullptr), 0);
  expectLast("CLDF_openSession", 1, 0,
             cat({kWanted, {2}, str("t4"), str("t3"), str("t2"), str("t1"), str("Torvo C9000 (front office)")}));
  const Bytes id = n32(s.session_id);
  EXPECT_EQ(CLDF_setNextKey(&s, nullptr), 0);
  expectLast("CLDF_setNextKey", 1, 0, id);
  // The key is copied into a caller's buffer of kCldfKeySize bytes, not returned as an allocated
  // text.
  char key[kCldfKeySize] = {};
  EXPECT_EQ(CLDF_getCurrentKey(&s, key, nullptr), 0);
  expectLast("CLDF_getCurrentKey", 1, 0, cat({kWanted, id}));
  // The first key the default test server hands out.
  EXPECT_STREQ(key, "*QWRGBOverride");
  char* value = nullptr;
  EXPECT_EQ(CLDF_getDefaultValue(&s, &value, nullptr), 0);
  expectLast("CLDF_getDefaultValue", 1, 0, cat({kWanted, id}));
  EXPECT_STREQ(value, "SRGB");
  meltrin_free(value);
  value = nullptr;
  EXPECT_EQ(CLDF_getNextValue(&s, nullptr, nullptr), 0);
  // A null value pointer is sent as a not-wanted marker.
  expectLast("CLDF_getNextValue", 1, 0, cat({kNotWanted, id}));
  EXPECT_EQ(CLDF_setNextKey(&s, nullptr), 0);
  EXPECT_EQ(CLDF_closeSession(&s, nullptr), 0);
  expectLast("CLDF_closeSession", 1, 0, id);

  MeltrinSessionHandle c{};
  ASSERT_EQ(COLR_openSession(&h_, "Torvo C9000 (front office)", "CSET", "GUEST", "en_US", "MacVestrona", "", &c,
                             nullptr),
            0);
  // Reversed: the empty last text first, as a present empty string, and the device name last.
  expectLast("COLR_openSession", 1, 0,
             cat({kWanted, kEmpty, str("MacVestrona"), str("en_US"), str("GUEST"), str("CSET"),
                  str("Torvo C9000 (front office)")}));
  const Bytes cid = n32(c.session_id);
  char* text = nullptr;
  EXPECT_EQ(ICCM_mapDescriptionToProfile(&c, "SRGB", &text, nullptr), 0);
  expectLast("ICCM_mapDescriptionToProfile", 1, 0, cat({kWanted, str("SRGB"), cid}));
  EXPECT_STREQ(text, "RGB-SRGB");
  meltrin_free(text);
  text = nullptr;
  // 2147483647, the largest int32, goes out as 7F FF FF FF between the marker and the texts.
  EXPECT_EQ(ICCM_doesDeviceLinkProfileExist(&c, "RGB-SRGB", "OUT-PLAIN", 2147483647, &text, nullptr), 0);
  expectLast("ICCM_doesDeviceLinkProfileExist", 1, 0,
             cat({kWanted, n32(2147483647), str("OUT-PLAIN"), str("RGB-SRGB"), cid}));
  EXPECT_STREQ(text, "LINK_SRGB_PLAIN");
  meltrin_free(text);
  EXPECT_EQ(COLR_closeSession(&c, nullptr), 0);
  expectLast("COLR_closeSession", 1, 0, cid);
}

TEST_F(Catalogue, ColourRepliesTakenApart) {
  const Bytes ok = n32(0);
  // 300 bytes, longer than the key buffer.
  const std::string longKey(300, 'k');
  startWith([&](printserver::PrintServerConfig& c) {
    c.handlers["CLDF_openSession"].run = replying(cat({ok, {5}, n32(41)}));
    // A result code with no value: the end of the keys.
    c.handlers["CLDF_setNextKey"].run = replying(n32(1));
    // The first key is too long for the buffer; then the end, a code alone.
    auto keys = std::make_shared<int>(0);
    c.handlers["CLDF_getCurrentKey"].run = [keys, first = replying(cat({ok, str(longKey.c_str())})),
                                            then = replying(n32(1))](const auto& in, auto& out, auto& context) {
      return (*keys)++ == 0 ? first(in, out, context) : then(in, out, context);
    };
    c.handlers["CLDF_getDefaultValue"].run = replying(cat({ok, kNull}));
    c.handlers["CLDF_getNextValue"].run = replying(cat({ok, str("Off")}));
    c.handlers["CLDF_closeSession"].run = replying(n32(-5));
    // The open is answered with code 1 and no session value.
    c.handlers["COLR_openSession"].run = replying(n32(1));
    c.handlers["ICCM_mapDescriptionToProfile"].run = replying(cat({ok, str("profile-7")}));
    // Code 1 followed by an absent text.
    c.handlers["ICCM_doesDeviceLinkProfileExist"].run = replying(cat({n32(1), kNull}));
    c.handlers["COLR_closeSession"].run = replying(n32(0));
  });
  connectAs(nullptr, nullptr);

  MeltrinSessionHandle s{};
  ASSERT_EQ(CLDF_openSession(&h_, "d", "", "", "", "", 2, &s, nullptr), 0);
  EXPECT_EQ(s.session_id, 41);
  EXPECT_EQ(s.connection, &h_);
  EXPECT_EQ(CLDF_setNextKey(&s, nullptr), 1) << "the end";
  // A key longer than the buffer is cut to 255 bytes; nothing is written
  // past the buffer.
  char key[kCldfKeySize + 8];
  std::memset(key, '#', sizeof key);
  ASSERT_EQ(CLDF_getCurrentKey(&s, key, nullptr), 0);
  EXPECT_EQ(std::string(key), std::string(255, 'k'));
  EXPECT_EQ(std::string(key + kCldfKeySize, 8), std::string(8, '#'));
  std::strcpy(key, "kept");
  EXPECT_EQ(CLDF_getCurrentKey(&s, key, nullptr), 1);
  EXPECT_STREQ(key, "kept") << "a code alone leaves the buffer as it was";
  char sentinel = 0;
  // Pointing at a local first shows that a null reply overwrites the pointer with null.
  char* value = &sentinel;  // a null text replaces it
  ASSERT_EQ(CLDF_getDefaultValue(&s, &value, nullptr), 0);
  EXPECT_EQ(value, nullptr);
  ASSERT_EQ(CLDF_getNextValue(&s, &value, nullptr), 0);
  EXPECT_STREQ(value, "Off");
  meltrin_free(value);
  EXPECT_EQ(CLDF_closeSession(&s, nullptr), -5) << "the server's code, unmapped";

  MeltrinSessionHandle c{};
  EXPECT_EQ(COLR_openSession(&h_, "d", "CSET", "GUEST", "en_US", "MacVestrona", "", &c, nullptr), 1);
  EXPECT_EQ(c.connection, &h_) << "set once the exchange succeeded, whatever the server answers";
  char* id = nullptr;
  ASSERT_EQ(ICCM_mapDescriptionToProfile(&c, "x", &id, nullptr), 0);
  EXPECT_STREQ(id, "profile-7");
  meltrin_free(id);
  char* name = nullptr;
  EXPECT_EQ(ICCM_doesDeviceLinkProfileExist(&c, "a", "b", 2147483647, &name, nullptr), 1);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(COLR_closeSession(&c, nullptr), 0);
}

// Every colour operation is one-hop: its exchange reports its progress to
// the caller's ticket.
TEST_F(Catalogue, ColourExchangesRunUnderTheCallersTicket) {
  // Two progress messages: each one-hop colour call then shows three steps on the caller's ticket.
  startWith([](printserver::PrintServerConfig& c) { c.progressMessages = 2; });
  connectAs(nullptr, nullptr);
  MeltrinSessionHandle s{}, c{};
  char key[kCldfKeySize] = {};
  char* text = nullptr;
  const std::pair<const char*, std::function<int(MeltrinTicket*)>> cases[] = {
      {"CLDF_openSession",
       [&](MeltrinTicket* t) { return CLDF_openSession(&h_, "Torvo M20 (back office)", "", "", "", "", 2, &s, t); }},
      {"CLDF_setNextKey", [&](MeltrinTicket* t) { return CLDF_setNextKey(&s, t); }},
      {"CLDF_getCurrentKey", [&](MeltrinTicket* t) { return CLDF_getCurrentKey(&s, key, t); }},
      {"CLDF_getDefaultValue", [&](MeltrinTicket* t) { return CLDF_getDefaultValue(&s, &text, t); }},
      {"CLDF_getNextValue", [&](MeltrinTicket* t) { return CLDF_getNextValue(&s, &text, t); }},
      {"CLDF_closeSession", [&](MeltrinTicket* t) { return CLDF_closeSession(&s, t); }},
      {"COLR_openSession",
       [&](MeltrinTicket* t) {
         return COLR_openSession(&h_, "Torvo M20 (back office)", "CSET", "GUEST", "en_US", "MacVestrona", "", &c, t);
       }},
      {"ICCM_mapDescriptionToProfile",
       [&](MeltrinTicket* t) { return ICCM_mapDescriptionToProfile(&c, "x", &text, t); }},
      {"ICCM_doesDeviceLinkProfileExist",
       [&](MeltrinTicket* t) { return ICCM_doesDeviceLinkProfileExist(&c, "a", "b", 2147483647, &text, t); }},
      {"COLR_closeSession", [&](MeltrinTicket* t) { return COLR_closeSession(&c, t); }},
  };
  // The cases run in order and share the sessions s and c.
  for (const auto& [name, start] : cases) {
    MeltrinTicket ticket{};
    ASSERT_EQ(start(&ticket), 0) << name;
    EXPECT_EQ(ticket.server, &h_) << name;
    int32_t steps = 0, result = -1;
    ASSERT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, &steps, &result), 0) << name;
    EXPECT_EQ(steps, 3) << name;
    // Each returned text is released before the next case.
    meltrin_free(text);
    text = nullptr;
  }
  // COLR_closeSession ran once, from its case, and the loop's order closed the session after its
  // ICCM calls.
  EXPECT_EQ(callsOf("COLR_closeSession").size(), 1u);
}

}  // namespace
