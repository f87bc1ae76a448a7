// The client against a peer scripted from the protocol's rules alone. The
// peer scrambles, makes its keystreams (straight from libgcrypt) and frames
// with its own few lines, sharing nothing with the client or the simulated
// server but the scramblers' seed, and checks the bytes the client sends:
// the key-agreement text, the version request, request headers and
// payloads with their item encryption, the cancel marker and the keepalive.
#include <arpa/inet.h>
#include <gcrypt.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "client/api/scrambler_seed.h"
#include "wire_helpers.h"

namespace {

using Bytes = std::string;

// s <- (s >> 1, arithmetic) + (s XOR (s << 1)) in 32 bits.
uint32_t step(uint32_t s) { return static_cast<uint32_t>(static_cast<int32_t>(s) >> 1) + (s ^ (s << 1)); }

TEST(WireScript, PeerScramblerStepByHand) {
  EXPECT_EQ(step(1), 3u);                // 0 + (1 ^ 2)
  EXPECT_EQ(step(3), 6u);                // 1 + (3 ^ 6)
  EXPECT_EQ(step(0x80000000u), 0x40000000u);  // 0xC0000000 + 0x80000000, wrapped
  EXPECT_EQ(step(0xFFFFFFFFu), 0u);      // 0xFFFFFFFF + 1, wrapped
}

// Keystream: key words and input words least-significant byte first, each
// 4-byte group of a cipher block reversed, byte 0 of the first buffer never
// used, position = bytes of refilled buffers + index.
class PeerKeystream {
 public:
  explicit PeerKeystream(uint32_t seed) : s_(seed) {
    uint8_t key[32];
    for (int i = 0; i < 8; ++i) put(key + 4 * i, s_ = step(s_));
    EXPECT_EQ(gcry_cipher_open(&cipher_, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(cipher_, key, sizeof key), 0u);
    fill();
    index_ = 1;
  }
  ~PeerKeystream() { gcry_cipher_close(cipher_); }
  uint8_t next() {
    if (index_ == 256) {
      fill();
      counter_ += 256;
      index_ = 0;
    }
    return buffer_[index_++];
  }
  int64_t position() const { return counter_ + index_; }

 private:
  static void put(uint8_t* out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(w >> (8 * i));
  }
  void fill() {
    for (int block = 0; block < 16; ++block) {
      uint8_t in[16], out[16];
      for (int w = 0; w < 4; ++w) put(in + 4 * w, s_ = step(s_));
      gcry_cipher_encrypt(cipher_, out, 16, in, 16);
      for (int i = 0; i < 16; ++i) buffer_[16 * block + i] = out[4 * (i / 4) + 3 - i % 4];
    }
  }

  gcry_cipher_hd_t cipher_ = nullptr;
  uint32_t s_;
  uint8_t buffer_[256];
  int index_ = 0;
  int64_t counter_ = 0;
};

uint64_t powerModulo(uint64_t b, uint64_t e, uint64_t m) {
  unsigned __int128 r = 1, x = b % m;
  for (; e > 0; e >>= 1, x = x * x % m) {
    if (e & 1) r = r * x % m;
  }
  return static_cast<uint64_t>(r);
}

// The peer's end of the stream. Reads from the client: header-like bytes
// (headers, cancel marker, keepalive) and payload bytes; writes: replies.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}

  void write(const Bytes& clear) {
    Bytes b = clear;
    for (char& c : b) c = static_cast<char>(protectOut(static_cast<uint8_t>(c)));
    ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
  }
  // One byte within ms; -1 when none came.
  int readRaw(int ms = 2000) {
    pollfd p{fd_, POLLIN, 0};
    uint8_t b;
    if (poll(&p, 1, ms) != 1 || ::read(fd_, &b, 1) != 1) return -1;
    return b;
  }
  int readHeaderByte(int ms = 2000) {
    int b = readRaw(ms);
    return b < 0 ? b : unprotect(static_cast<uint8_t>(b), true);
  }
  Bytes readPayload(size_t n) {
    Bytes out;
    for (size_t i = 0; i < n; ++i) {
      int b = readRaw();
      if (b < 0) break;
      out.push_back(static_cast<char>(unprotect(static_cast<uint8_t>(b), false)));
    }
    return out;
  }
  // Header text up to its last "/": slashes counts the fields' separators.
  // Keepalive blanks before it are counted; an idle client sends them for
  // ever, so they are waited through for a few seconds only.
  Bytes readHeader(int slashes, int* keepalives) {
    Bytes h;
    int b;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((b = readHeaderByte()) == ' ' && std::chrono::steady_clock::now() < giveUp) ++*keepalives;
    if (b == ' ') return h;
    for (; b >= 0; b = readHeaderByte()) {
      h.push_back(static_cast<char>(b));
      if (b == '/' && --slashes == 0) break;
    }
    return h;
  }

  void reseed(uint32_t s) { scramblerIn_ = scramblerOut_ = s; }
  // Keystreams as the version asks, after the version answer.
  void enter(int version) {
    version_ = version;
    if (version >= 5) {
      in_ = std::make_unique<PeerKeystream>(scramblerIn_);
      out_ = std::make_unique<PeerKeystream>(scramblerOut_);
    }
  }
  // From version 10, after the greeting: from the state the client reads with.
  void makeHeaderKeystream() { header_ = std::make_unique<PeerKeystream>(scramblerOut_); }
  PeerKeystream* itemsIn() { return in_.get(); }
  PeerKeystream* itemsOut() { return out_.get(); }

 private:
  uint8_t protectOut(uint8_t b) {
    if (version_ >= 10) return b;
    if (version_ >= 5) return b ^ out_->next();
    scramblerOut_ = step(scramblerOut_);
    return b ^ static_cast<uint8_t>(scramblerOut_);
  }
  uint8_t unprotect(uint8_t b, bool headerLike) {
    if (version_ >= 10) return headerLike ? b ^ header_->next() : b;
    if (version_ >= 5) return b ^ in_->next();
    scramblerIn_ = step(scramblerIn_);
    return b ^ static_cast<uint8_t>(scramblerIn_);
  }

  int fd_;
  int version_ = -1;
  uint32_t scramblerIn_ = kMeltrinScramblerSeed;
  uint32_t scramblerOut_ = kMeltrinScramblerSeed;
  std::unique_ptr<PeerKeystream> in_, out_, header_;
};

// What the peer saw.
struct Seen {
  Bytes a;                // the client's public value
  Bytes versionRequest;
  Bytes header1, payload1;
  Bytes header2, payload2;
  int cancelMarker = -1;
  int keepalive = -1;
  // Set once the peer has read the second request: only then is it
  // cancelled, so that the client has sent it whatever the scheduling.
  std::promise<void> secondRequestRead;
};

// XORs the bytes at the given offsets with the next keystream bytes.
void xorItems(Bytes* bytes, std::initializer_list<int> offsets, PeerKeystream* ks) {
  for (int i : offsets) (*bytes)[i] = static_cast<char>((*bytes)[i] ^ ks->next());
}

// The request items of "%n%0#s" (258, "k"): the number's 4 bytes at 0-3, the
// tag at 4, the text at 5-6. Encrypted: all data bytes at 10 and 11, the
// '#' text from 12.
void decryptRequest(Bytes* p, int version, PeerKeystream* ks) {
  if (version == 10 || version == 11) xorItems(p, {0, 1, 2, 3, 5, 6}, ks);
  if (version >= 12) xorItems(p, {5, 6}, ks);
}

const char kPlainNumbers[] = "3/1fffffffffffffff/%llx/";

void runPeer(int listener, int version, Seen* seen, const char* numbersFormat) {
  int fd = accept(listener, nullptr, nullptr);
  ASSERT_GE(fd, 0);
  Peer peer(fd);
  peer.write("noise trpc : ");

  // Key agreement: g = 3, p = 2^61 - 1, B = g^b mod p.
  const uint64_t p = (uint64_t{1} << 61) - 1, b = 0x1234567;
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, numbersFormat, static_cast<unsigned long long>(powerModulo(3, b, p)));
  peer.write(numbers);
  for (int c; (c = peer.readHeaderByte()) >= 0 && c != '/' && seen->a.size() < 40;) seen->a.push_back(static_cast<char>(c));
  uint64_t a = std::strtoull(seen->a.c_str(), nullptr, 16);
  peer.reseed(static_cast<uint32_t>(powerModulo(a, b, p)));

  int keepalives = 0;
  if (version > 0) {
    seen->versionRequest = peer.readHeader(3, &keepalives);
    peer.write("[trpc_reply_v2]/" + std::to_string(-102800 - version) + "/");
  }
  peer.enter(version);
  if (version >= 6) peer.write("sock: ");
  if (version >= 10) peer.makeHeaderKeystream();

  const int slashes = 3 + (version >= 3 ? 2 : 0) + (version >= 9 ? 1 : 0) + (version >= 11 ? 1 : 0);
  seen->header1 = peer.readHeader(slashes, &keepalives);
  seen->payload1 = peer.readPayload(7);
  decryptRequest(&seen->payload1, version, peer.itemsIn());

  // A progress message, then the reply "%n%0#s": 0, "ok".
  Bytes items("\0\0\0\0\5ok\0", 8);
  if (version == 10 || version == 11) xorItems(&items, {0, 1, 2, 3, 5, 6, 7}, peer.itemsOut());
  if (version >= 12) xorItems(&items, {5, 6, 7}, peer.itemsOut());
  peer.write("[trpc_progress]/12/50.000000/2/[trpc_reply_v2]/8/" + items);

  if (version >= 4) {
    // The second call is cancelled while it waits: the marker comes
    // protected like a header, and the peer ends the call.
    seen->header2 = peer.readHeader(slashes, &keepalives);
    seen->payload2 = peer.readPayload(7);
    decryptRequest(&seen->payload2, version, peer.itemsIn());
    seen->secondRequestRead.set_value();
    seen->cancelMarker = peer.readHeaderByte(10000);
    peer.write("[trpc_reply_v2]/-1027/");
  }
  // Idle now: a keepalive from version 3 on (every 50 ms in these tests), none before.
  seen->keepalive = peer.readHeaderByte(version >= 3 ? 2000 : 300);
  close(fd);
}

struct Script {
  int version;
  const char* versionRequest;
  const char* header1;
  const char* header2;
};

void PrintTo(const Script& s, std::ostream* os) { *os << "version " << s.version; }

class WireScriptTest : public ::testing::TestWithParam<Script> {
 protected:
  void run(const Script& script, const char* numbersFormat);
};

TEST_P(WireScriptTest, EveryByteTheClientSendsIsTheProtocolsOwn) { run(GetParam(), kPlainNumbers); }

void WireScriptTest::run(const Script& script, const char* numbersFormat) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len), 0);

  Seen seen;
  std::thread peer(runPeer, listener, script.version, &seen, numbersFormat);
  int version = script.version;
  int id = meltrin_trpc_io_initialize("127.0.0.1", ntohs(sa.sin_port), &version, 5);
  EXPECT_GE(id, 0);
  EXPECT_EQ(version, script.version);
  if (id >= 0) {
    meltrin_fish* out = meltrin_get_fish_state_out(id);
    meltrin_fish* in = meltrin_get_fish_state_in(id);
    const int all = version < 12;
    for (int call = 1; call <= (version >= 4 ? 2 : 1); ++call) {
      testing_wire::FakeTicket ticket;
      std::thread canceller;
      if (call == 2) {
        canceller = std::thread([&ticket, read = seen.secondRequestRead.get_future()] {
          read.wait_for(std::chrono::seconds(20));
          ticket.cancel = true;
        });
      }
      uint8_t* reply = nullptr;
      int r;
      {
        // Position, encoding and exchange under the call lock, as a wire call
        // makes them: the keepalive must not come between.
        testing_wire::HeldConnection held(id);
        int64_t position = held.position();
        uint8_t* request = nullptr;
        int n = trpc_sprintf(version, all, out, &request, "%n%0#s", 258, "k");
        r = held.call("TEST_script", request, n, position, &reply, version, 1, 2, 5, ticket.handle());
        meltrin_core_free(request);
      }
      if (call == 1) {
        EXPECT_EQ(r, 8);
        int32_t result = -1;
        char* text = nullptr;
        EXPECT_EQ(trpc_sscanf(version, all, in, reply, r > 0 ? r : 0, "%n%08#s", &result, &text), 8);
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(text, "ok");
        meltrin_core_free(text);
        EXPECT_EQ(ticket.progress.size(), 1u);
        if (!ticket.progress.empty()) {
          EXPECT_FLOAT_EQ(ticket.progress[0].first, 50.0f);
          EXPECT_EQ(ticket.progress[0].second, 2);
        }
      } else {
        canceller.join();
        EXPECT_EQ(r, -1027);
      }
      meltrin_core_free(reply);
    }
  }
  peer.join();
  close(listener);
  if (id >= 0) meltrin_trpc_io_disconnect(id);

  // The public value is rendered byte by byte: an even number of lower-case digits.
  EXPECT_EQ(seen.a.size() % 2, 0u) << seen.a;
  EXPECT_EQ(seen.a.find_first_not_of("0123456789abcdef"), Bytes::npos) << seen.a;
  EXPECT_NE(seen.a.substr(0, 2), "00") << seen.a;
  EXPECT_EQ(seen.versionRequest, script.versionRequest);
  EXPECT_EQ(seen.header1, script.header1);
  EXPECT_EQ(seen.payload1, Bytes("\0\0\1\2\5k\0", 7));
  if (version >= 4) {
    EXPECT_EQ(seen.header2, script.header2);
    EXPECT_EQ(seen.payload2, Bytes("\0\0\1\2\5k\0", 7));
    EXPECT_EQ(seen.cancelMarker, '$');
  }
  EXPECT_EQ(seen.keepalive, version >= 3 ? ' ' : -1);
}

// Header positions: the outgoing item keystream is untouched before the
// first request (1); the first request takes 6 bytes of it at versions 10
// and 11 (every data byte) and 2 at 12 (the '#' text only).
const Script kScripts[] = {
    {0, "", "[trpc_call_v2]/TEST_script/7/", ""},
    {2, "[trpc_call_v2]/trpc_set_client_version_2/0/", "[trpc_call_v2]/TEST_script/7/", ""},
    {3, "[trpc_call_v2]/trpc_set_client_version_3/0/", "[trpc_call_v2]/TEST_script/1/2/7/", ""},
    {4, "[trpc_call_v2]/trpc_set_client_version_4/0/", "[trpc_call_v2]/TEST_script/1/2/7/",
     "[trpc_call_v2]/TEST_script/1/2/7/"},
    {5, "[trpc_call_v2]/trpc_set_client_version_5/0/", "[trpc_call_v2]/TEST_script/1/2/7/",
     "[trpc_call_v2]/TEST_script/1/2/7/"},
    {6, "[trpc_call_v2]/trpc_set_client_version_6/0/", "[trpc_call_v2]/TEST_script/1/2/7/",
     "[trpc_call_v2]/TEST_script/1/2/7/"},
    {8, "[trpc_call_v2]/trpc_set_client_version_8/0/", "[trpc_call_v2]/TEST_script/1/2/7/",
     "[trpc_call_v2]/TEST_script/1/2/7/"},
    {9, "[trpc_call_v2]/trpc_set_client_version_9/0/", "[trpc_call_v2]/TEST_script/1/2/0/7/",
     "[trpc_call_v2]/TEST_script/1/2/0/7/"},
    {10, "[trpc_call_v2]/trpc_set_client_version_10/0/", "[trpc_call_v2]/TEST_script/1/2/0/7/",
     "[trpc_call_v2]/TEST_script/1/2/0/7/"},
    {11, "[trpc_call_v2]/trpc_set_client_version_11/0/", "[trpc_call_v2]/TEST_script/1/2/0/7/1/",
     "[trpc_call_v2]/TEST_script/1/2/0/7/7/"},
    {12, "[trpc_call_v2]/trpc_set_client_version_12/0/", "[trpc_call_v2]/TEST_script/1/2/0/7/1/",
     "[trpc_call_v2]/TEST_script/1/2/0/7/3/"},
};

// The reader of the key-agreement numbers skips leading characters below "0".
TEST_F(WireScriptTest, NumberTextsMayStartWithCharactersBelowZero) {
  run(kScripts[sizeof kScripts / sizeof kScripts[0] - 1], " 3/\r\n1fffffffffffffff/\t %llx/");
}

INSTANTIATE_TEST_SUITE_P(Versions, WireScriptTest, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& i) { return "v" + std::to_string(i.param.version); });

}  // namespace
