// The server's own reading and writing of the protocol, checked against the
// client's independent code.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/scrambler.h"
#include "client/api/transport.h"
#include "printserver/channel.h"
#include "printserver/key_exchange.h"
#include "printserver/keystream.h"
#include "printserver/reply.h"
#include "printserver/request.h"
#include "printserver/server.h"

namespace {

using printserver::Channel;

// For each of three seeds the server's keystream and the client's fish run side by side: before
// each of 1000 bytes their positions must match, and then the bytes themselves.
TEST(ServerKeystream, AgreesWithTheClientsAndCountsPositionsAlike) {
  for (uint32_t seed : {1u, 0xDEADBEEFu, kMeltrinScramblerSeed}) {
    printserver::Keystream server(seed);
    ASSERT_TRUE(server.ok());
    meltrin_fish* client = nullptr;
    ASSERT_EQ(meltrin_client_fish_init(&client, seed), 0);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_EQ(server.position(), meltrin_fish_position(client)) << i;
      ASSERT_EQ(server.next(), meltrin_fish_next_byte(client)) << seed << " byte " << i;
    }
    // The server jumps while the client draws 3999 more bytes, 4999 in all after the loop's 1000.
    // Positions and the next byte must still agree, so skipTo(5000) must land exactly where that
    // many draws leave the client.
    server.skipTo(5000);
    for (int i = 0; i < 3999; ++i) meltrin_fish_next_byte(client);
    EXPECT_EQ(server.position(), meltrin_fish_position(client));
    EXPECT_EQ(server.next(), meltrin_fish_next_byte(client));
    meltrin_client_fish_free(client);
  }
  // One scrambler step on a value with both its highest and lowest bits set, compared with the
  // client's step.
  EXPECT_EQ(printserver::scramblerStep(0x80000001u), meltrin_scrambler_step(0x80000001u));
}

TEST(ServerKeyExchange, PowerAndText) {
  // 2^10 is 1024, which leaves 24 modulo 1000.
  EXPECT_EQ(printserver::powerModulo(2, 10, 1000), 24u);
  // 2^62 - 57: two residues near this size multiply to far more than 64 bits, so the Fermat check
  // exercises products that do not fit in 64 bits.
  const uint64_t p = (uint64_t{1} << 62) - 57;
  EXPECT_EQ(printserver::powerModulo(5, p - 1, p), 1u) << "Fermat: the modulus is prime";
  EXPECT_EQ(printserver::hexText(0x123), "123");
}

// A socket pair: the test writes protected bytes as a client would.
class ChannelTest : public ::testing::Test {
 protected:
  // fds_[0] is the server's end, handed to the Channel under test; fds_[1] is where the test
  // writes as the client.
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  // Scrambles in place with clientOut_, whose state carries over between calls. Successive sends
  // therefore continue one stream, which the Channel, started from the same seed, must unscramble
  // in order. The write must take every byte.
  void send(std::string bytes) {
    meltrin_scramble(&clientOut_, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Version callback for readRequestHeader. It ignores the operation name and returns the int
  // behind v, so each case picks the version its header is parsed at.
  static int versionOf(const std::string&, void* v) { return *static_cast<int*>(v); }

  int fds_[2];
  uint32_t clientOut_ = kMeltrinScramblerSeed;
};

TEST_F(ChannelTest, HeadersAfterKeepalivesAtEachVersion) {
  Channel channel(fds_[0], kMeltrinScramblerSeed);
  ASSERT_TRUE(channel.setVersion(0));
  // Fields after the operation by version: at 0 only a length; from 3, major, minor and a field
  // the case calls flag; from 9, a length after them; from 11, a position after that. Where a
  // field is not sent, the expectation is 0 for the length and -1 for the position.
  struct Case {
    int version;
    std::string header;
    int major, minor, flag, length;
    long long position;
  } cases[] = {
      {0, "[trpc_call_v2]/A_b/3/", 0, 0, 0, 3, -1},
      {3, "[trpc_call_v2]/A_b/1/4/0/", 1, 4, 0, 0, -1},
      {9, "[trpc_call_v2]/A_b/1/4/0/2/", 1, 4, 0, 2, -1},
      {11, "[trpc_call_v2]/A_b/1/4/0/0/77/", 1, 4, 0, 0, 77},
  };
  for (const Case& c : cases) {
    // Each header is preceded by "  $ ": three spaces, counted as keepalives, and one '$', counted
    // as a cancel marker. The payload follows in the same write.
    send("  $ " + c.header + std::string(static_cast<size_t>(c.length), 'x'));
    printserver::IdleBytes idle;
    int v = c.version;
    auto h = printserver::readRequestHeader(channel, &idle, versionOf, &v);
    ASSERT_TRUE(h.has_value()) << c.header;
    EXPECT_EQ(idle.keepalives, 3);
    EXPECT_EQ(idle.cancelMarkers, 1);
    EXPECT_EQ(h->operation, "A_b");
    EXPECT_EQ(h->major, c.major);
    EXPECT_EQ(h->minor, c.minor);
    EXPECT_EQ(h->length, c.length);
    EXPECT_EQ(h->position, c.position);
    std::string payload(static_cast<size_t>(c.length), '\0');
    // Reading exactly the payload right after the header shows that the header reader stopped at
    // its last '/' and took none of the payload.
    ASSERT_TRUE(channel.read(reinterpret_cast<uint8_t*>(payload.data()), payload.size(), Channel::kPayload, 100));
    EXPECT_EQ(payload, std::string(static_cast<size_t>(c.length), 'x'));
  }
  // The same Channel, still in step with the client's stream, now gets a header with a v1 marker,
  // which must be refused.
  send("[trpc_call_v1]/x/0/");
  printserver::IdleBytes idle;
  int v = 0;
  EXPECT_FALSE(printserver::readRequestHeader(channel, &idle, versionOf, &v).has_value());
}

TEST(ServerItems, RequestItemsDecodeWhatTheClientEncodes) {
  struct Case {
    int version;
    int encryptAll;
  } cases[] = {{9, 1}, {10, 1}, {11, 1}, {12, 0}};
  for (const Case& c : cases) {
    meltrin_fish* client = nullptr;
    meltrin_client_fish_init(&client, 42);
    printserver::Keystream server(42);
    uint8_t* wire = nullptr;
    // Arguments follow the format in order: %O takes 1, %0#s "pw", %0s "user", %n -5, %r 7, %i 9,
    // %b 1, and %l the 64-bit -3. The last %0s takes a null string, which the server reads as an
    // item not present. The return value is the encoded byte count.
    int n = trpc_sprintf(c.version, c.encryptAll, client, &wire, "%O%0#s%0s%n%r%i%b%l%0s", 1, "pw", "user", -5, 7, 9,
                         1, static_cast<int64_t>(-3), static_cast<const char*>(nullptr));
    std::vector<uint8_t> payload(wire, wire + n);
    meltrin_core_free(wire);
    std::vector<printserver::Item> items;
    ASSERT_TRUE(printserver::readItems(payload, "%O%0#s%0s%n%r%i%b%l%0s", c.version, &server, &items)) << c.version;
    ASSERT_EQ(items.size(), 9u);
    EXPECT_TRUE(items[0].present);
    EXPECT_EQ(items[1].text, "pw") << c.version;
    EXPECT_EQ(items[2].text, "user") << c.version;
    EXPECT_EQ(items[3].number, -5);
    EXPECT_EQ(items[4].number, 7);
    EXPECT_EQ(items[5].number, 9);
    EXPECT_EQ(items[6].number, 1);
    EXPECT_EQ(items[7].number, -3);
    EXPECT_FALSE(items[8].present);
    // Equal positions mean the server drew exactly as many keystream bytes as the client used to
    // protect the payload.
    EXPECT_EQ(server.position(), meltrin_fish_position(client));
    // A payload one byte short, read with no keystream, must be refused rather than yield items.
    payload.pop_back();
    items.clear();
    EXPECT_FALSE(printserver::readItems(payload, "%O%0#s%0s%n%r%i%b%l%0s", c.version, nullptr, &items));
    meltrin_client_fish_free(client);
  }
}

TEST(ServerItems, RepliesDecodeWithTheClientsDecoder) {
  meltrin_fish* client = nullptr;
  meltrin_client_fish_init(&client, 7);
  printserver::Keystream server(7);
  printserver::ReplyWriter writer(11, &server);
  writer.number(0).number(2, true).texts({"a", "bc"}).text(nullptr).numbers({5, -6});
  const auto& bytes = writer.bytes();
  int32_t result = -1, count = 0;
  char** names = nullptr;
  // Starts non-null so the test can see the decoder write null for the text(nullptr) item.
  char* none = reinterpret_cast<char*>(1);
  int32_t* numbers = nullptr;
  // The return value must equal the whole reply's size, so the decoder consumed every byte the
  // writer produced.
  ASSERT_EQ(trpc_sscanf(11, 1, client, bytes.data(), bytes.size(), "%n%0n%0@08*s%08s%0@8n", &result, &count, &names,
                        1, &count, &none, &numbers, 1, &count),
            static_cast<int>(bytes.size()));
  EXPECT_STREQ(names[1], "bc");
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(numbers[1], -6);
  // The decoder allocated each name, the name array and the number array; each goes back through
  // meltrin_core_free.
  meltrin_core_free(names[0]);
  meltrin_core_free(names[1]);
  meltrin_core_free(names);
  meltrin_core_free(numbers);
  meltrin_client_fish_free(client);
}

TEST(ServerProgram, PrintsItsPortServesAndStopsOnTerm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::string program = std::string(VEK_BINARY_DIR) + "/printserver/printserver";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's stdout goes to the pipe, where the parent reads the "listening on" line.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execl(program.c_str(), "printserver", "--max-version", "9", static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit keeps the forked child from running the test process's
    // exit handlers.
    _exit(127);
  }
  // With the parent's write end closed, fgets sees end of file, rather than blocking, if the child
  // exits without printing.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
  int port = 0;
  EXPECT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1) << line;
  int version = -1;
  // version receives the negotiated version, expected to be the 9 given on the command line.
  int id = meltrin_trpc_io_initialize("127.0.0.1", port, &version, 5);
  EXPECT_GE(id, 0);
  EXPECT_EQ(version, 9);
  meltrin_trpc_io_disconnect(id);
  // SIGTERM must end the server with exit status 0.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fclose(lines);
}

}  // namespace
