/*
 * Runs the wire layer end to end against the simulated server at several protocol versions. Each
 * run connects, checks the negotiated version, makes repeated echo calls with a secret field,
 * decodes a 300-item list reply and calls that return codes. The list helper shows the manual
 * path: holding the connection, encoding with the outgoing keystream at the current position, and
 * decoding the reply with the incoming one.
 */
#include <gtest/gtest.h>

#include <string>

#include "wire_helpers.h"

namespace {

using testing_wire::Connection;
using testing_wire::Echo;

class EndToEnd : public testing_wire::ServerTest, public ::testing::WithParamInterface<int> {};

// TEST_list: an array of allocated strings sized by the count before it.
int list(const Connection& c, int count, int32_t* got, char*** names) {
  // The request is encoded and sent while the connection is held, so the position read belongs to
  // this request; c.version < 12 is passed as the flag to both encoding and decoding.
  meltrin_fish* out_ks = meltrin_get_fish_state_out(c.id);
  uint8_t* reply = nullptr;
  int r;
  {
    testing_wire::HeldConnection held(c.id);
    int64_t position = held.position();
    uint8_t* request = nullptr;
    int n = trpc_sprintf(c.version, c.version < 12, out_ks, &request, "%n", count);
    r = held.call("TEST_list", request, n, position, &reply, c.version, 1, 0, 0, nullptr);
    meltrin_core_free(request);
  }
  if (r < 0) return r;
  int32_t result = -1;
  int used = trpc_sscanf(c.version, c.version < 12, meltrin_get_fish_state_in(c.id), reply, static_cast<size_t>(r),
                         "%n%0n%0@08*s", &result, got, names, 1, got);
  meltrin_core_free(reply);
  // The server's result counts only if decoding consumed exactly the whole reply; otherwise -9.
  return used == r ? result : -9;
}

TEST_P(EndToEnd, ConnectNegotiateAndCall) {
  const int version = GetParam();
  start();
  Connection c = connect(version);
  ASSERT_GE(c.id, 0);
  EXPECT_EQ(c.version, version);

  // Three rounds show the keystreams stay in step from one call to the next.
  for (int round = 0; round < 3; ++round) {
    Echo e;
    ASSERT_EQ(testing_wire::echo(c, 1000 + round, "public text", "the secret", &e), 0) << round;
    EXPECT_EQ(e.number, 1000 + round);
    EXPECT_STREQ(e.text, "public text");
    EXPECT_STREQ(e.secret, "the secret");
  }
  EXPECT_EQ(stats().lastVersion, version) << "the server agrees";
  Echo nulls;
  // Null texts travel as null and come back null.
  ASSERT_EQ(testing_wire::echo(c, -1, nullptr, nullptr, &nulls), 0);
  EXPECT_EQ(nulls.text, nullptr);
  EXPECT_EQ(nulls.number, -1);

  int32_t count = 0;
  char** names = nullptr;
  ASSERT_EQ(list(c, 300, &count, &names), 0);
  ASSERT_EQ(count, 300);
  EXPECT_STREQ(names[0], "item0");
  EXPECT_STREQ(names[299], "item299");
  for (int i = 0; i < count; ++i) meltrin_core_free(names[i]);
  meltrin_core_free(names);

  uint8_t* reply = nullptr;
  // A code reply returns the code itself; for 0, no reply buffer is handed back.
  EXPECT_EQ(testing_wire::code(c, -7246, &reply), -7246);
  EXPECT_EQ(testing_wire::code(c, 0, &reply), 0);
  EXPECT_EQ(reply, nullptr);
  Echo after;
  EXPECT_EQ(testing_wire::echo(c, 7, "again", "again", &after), 0) << "streams still in step";
}

// Names the instances v0, v2 and so on.
INSTANTIATE_TEST_SUITE_P(Versions, EndToEnd, ::testing::Values(0, 2, 6, 10, 12),
                         [](const ::testing::TestParamInfo<int>& i) { return "v" + std::to_string(i.param); });

TEST_F(EndToEnd, ServerCapsTheVersion) {
  printserver::PrintServerConfig config;
  config.maxVersion = 7;
  start(config);
  // Asking with -1 takes what the server allows, here its cap of 7.
  Connection c = connect(-1);
  EXPECT_EQ(c.version, 7);
  Echo e;
  EXPECT_EQ(testing_wire::echo(c, 3, "x", "y", &e), 0);
}

}  // namespace
