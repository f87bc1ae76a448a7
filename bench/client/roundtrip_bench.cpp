// One call on loopback at protocol version 12 next to a plain TCP ping-pong
// of the same bytes each way: through the transport (an echo of 16 B to
// 1 MiB, encoded, exchanged and decoded on the calling thread, as every
// operation's wire call does), and through a public one-hop operation (the
// connection's queue) and a two-hop one (its public half, then the queue),
// each called without a ticket, so run by the caller.
// Each figure is the call's time over the ping-pong's; the two take turns
// at going first. Also the localised-string cache by itself.
#include <benchmark/benchmark.h>

#include <string>

#include "../support/figure.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/locl_cache.h"
#include "client/api/marshal.h"
#include "client/api/transport.h"
#include "client/api/wire_call.h"
#include "client_bench.h"

namespace {

using vekbench::AtMost;
using vekbench::Connection;
using vekbench::PingPong;
using vekbench::WireBytes;

int ServerPort() {
  static vekbench::InProcessServer* server = new vekbench::InProcessServer;  // lives for the process
  return server->port();
}

constexpr trpc_service kTestService{1, 0};
constexpr trpc_service kDeviceService{1, 18};

// TEST_echo of the text: "%n%0s%0#s" -> "%n%n%0s%0#s".
bool Echo(MeltrinServerHandle* h, const std::string& text) {
  trpc_wire_call w(h, "TEST_echo", kTestService, nullptr);
  if (w.request("%n%0s%0#s", 1, text.c_str(), static_cast<const char*>(nullptr)) != 0) return false;
  if (w.exchange() != 0) return false;
  int32_t number = 0;
  char* echoed = nullptr;
  char* secret = nullptr;
  bool ok = w.reply("%n%n%08s%08#s", &number, &echoed, &secret) == 0 && echoed != nullptr && echoed[0] == 'x';
  meltrin_free(echoed);
  meltrin_free(secret);
  return ok;
}

int64_t OutgoingPosition(MeltrinServerHandle* h) {
  return meltrin_fish_position(meltrin_get_fish_state_out(h->connection_id));
}

// The wire bytes of one exchange of the operation, made by hand once.
WireBytes Measured(MeltrinServerHandle* h, const char* operation, trpc_service service, const uint8_t* request,
                   int length) {
  uint8_t* reply = nullptr;
  int64_t position = OutgoingPosition(h);
  int r = trpc_call(h->connection_id, operation, request, length, position, &reply, 12, service.major,
                    service.minor, 0, 0, nullptr);
  meltrin_core_free(reply);
  return vekbench::WireBytesOf(operation, service.major, service.minor, length, position, r);
}

void TransportFigure(benchmark::State& state, size_t size, int turns, double target) {
  Connection c(ServerPort());
  if (!c.ok()) return state.SkipWithError("no connection");
  const std::string text(size, 'x');
  const int request = trpc_tally(12, "%n%0s%0#s", nullptr, 1, text.c_str(), static_cast<const char*>(nullptr));
  const int reply = 4 + 4 + 1 + int(size) + 1 + 1;
  PingPong floor(vekbench::WireBytesOf("TEST_echo", kTestService.major, kTestService.minor, request,
                                       OutgoingPosition(c.handle()), reply));
  vekbench::TimeRatio(
      state, [&] { return vekbench::Repeat(turns, [&] { return Echo(c.handle(), text); }); },
      [&] { return vekbench::Repeat(turns, [&] { return floor.RoundTrip(); }); }, AtMost(target),
      "a call failed");
}

void FreeNames(char** names, int32_t count) {
  for (int32_t i = 0; i < count; ++i) meltrin_free(names[i]);
  meltrin_free(names);
}

bool NameList(MeltrinServerHandle* h) {
  char** names = nullptr;
  int32_t count = 0;
  if (DEV_getPrettyDeviceNameList(h, &names, &count, nullptr) != 0) return false;
  FreeNames(names, count);
  return true;
}

// A one-hop operation: DEV_getPrettyDeviceNameList ("%O%O").
void OneHopFigure(benchmark::State& state) {
  Connection c(ServerPort());
  if (!c.ok()) return state.SkipWithError("no connection");
  const uint8_t request[] = {9, 9};
  PingPong floor(Measured(c.handle(), "DEV_getPrettyDeviceNameList", kDeviceService, request, sizeof request));
  vekbench::TimeRatio(
      state, [&] { return vekbench::Repeat(10, [&] { return NameList(c.handle()); }); },
      [&] { return vekbench::Repeat(10, [&] { return floor.RoundTrip(); }); }, AtMost(2), "a call failed");
}

// A two-hop operation: DEV_getMessages of device 0 ("%O%O%n").
void TwoHopFigure(benchmark::State& state) {
  Connection c(ServerPort());
  if (!c.ok()) return state.SkipWithError("no connection");
  const uint8_t request[] = {9, 9, 0, 0, 0, 0};
  PingPong floor(Measured(c.handle(), "DEV_getMessages", kDeviceService, request, sizeof request));
  vekbench::TimeRatio(
      state, [&] { return vekbench::Repeat(10, [&] { return vekbench::Messages(c.handle()); }); },
      [&] { return vekbench::Repeat(10, [&] { return floor.RoundTrip(); }); }, AtMost(3), "a call failed");
}

const bool kRegistered = [] {
  vekbench::Figure("call_16b", [](benchmark::State& s) { TransportFigure(s, 16, 10, 1.5); })->UseManualTime();
  vekbench::Figure("call_4k", [](benchmark::State& s) { TransportFigure(s, 4096, 10, 1.5); })->UseManualTime();
  vekbench::Figure("call_64k", [](benchmark::State& s) { TransportFigure(s, 65536, 4, 2); })->UseManualTime();
  vekbench::Figure("call_1m", [](benchmark::State& s) { TransportFigure(s, 1 << 20, 1, 3); })->UseManualTime();
  vekbench::Figure("call_one_hop", OneHopFigure)->UseManualTime();
  vekbench::Figure("call_two_hop", TwoHopFigure)->UseManualTime();
  return true;
}();

// A localised string from the cache itself, and the same through the
// public operation (its layers in front of the cache), and from
// the server (arg 0: nothing cached).
void BM_StringCache(benchmark::State& state) {
  Connection c(ServerPort());
  if (!c.ok()) return state.SkipWithError("no connection");
  MeltrinSessionHandle session{};
  LOCL_openSession(c.handle(), 0, "en_US", "UTF-8", &session, nullptr);
  LOCL_cacheStrings(&session, nullptr);
  for (auto _ : state) {
    char* text = nullptr;
    if (locl_getCachedStringWithContext(&session, "vidInput1Name", "TRAY_1", &text) != 0) {
      return state.SkipWithError("not cached");
    }
    meltrin_free(text);
  }
  LOCL_closeSession(&session, nullptr);
}
BENCHMARK(BM_StringCache);

void BM_LocalisedString(benchmark::State& state) {
  Connection c(ServerPort());
  if (!c.ok()) return state.SkipWithError("no connection");
  MeltrinSessionHandle session{};
  LOCL_openSession(c.handle(), 0, "en_US", "UTF-8", &session, nullptr);
  if (state.range(0) != 0) LOCL_cacheStrings(&session, nullptr);
  for (auto _ : state) {
    char* text = nullptr;
    LOCL_getStringWithContext(&session, "vidInput1Name", "TRAY_1", &text, nullptr);
    meltrin_free(text);
  }
  LOCL_closeSession(&session, nullptr);
}
BENCHMARK(BM_LocalisedString)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
