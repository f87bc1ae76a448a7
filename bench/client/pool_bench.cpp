// Two-hop calls per second (DEV_getMessages of device 0) with 1, 8 and 64
// connections to the simulated print server in this process, one caller
// thread per connection, each calling back to back. Each is measured on the
// two paths a call can take:
//   - without a ticket ("two_hop_"): the caller's thread runs the call and
//     serves the connection's queue; no pool worker takes part;
//   - on a ticket ("two_hop_pool_"), as the panes call: the call runs on a
//     worker of the client's pool and the caller blocks on the ticket.
// The figures: the rate grows up to the machine's core count and never falls
// beyond it, and at 8 connections, its share of what as many plain TCP
// ping-pongs of the same bytes reach on the same machine.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/figure.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/transport.h"
#include "client/api/wire_frames.h"
#include "client_bench.h"

namespace {

constexpr int kWindowMs = 400;
// Three times the share of the ping-pongs' rate that the client reached
// before its pool and queues were reworked (0.018, on 8 cores).
constexpr double kTcpShare = 0.054;
constexpr int kMost = 64;

struct Connections {
  vekbench::InProcessServer server;
  std::vector<std::unique_ptr<vekbench::Connection>> records;
  bool ok = true;
  Connections() {
    for (int i = 0; i < kMost && ok; ++i) {
      records.push_back(std::make_unique<vekbench::Connection>(server.port()));
      ok = records.back()->ok();
    }
  }
};

Connections& Shared() {
  static Connections* c = new Connections;  // lives for the process
  return *c;
}

double CallRate(int connections, bool onTicket) {
  Connections& c = Shared();
  if (!c.ok) return -1;
  bool (*call)(MeltrinServerHandle*) = onTicket ? vekbench::MessagesOnTicket : vekbench::Messages;
  return vekbench::CallsPerSecond(connections, kWindowMs,
                                  [&](int i) { return call(c.records[size_t(i)]->handle()); });
}

// What one DEV_getMessages exchange of device 0 puts on the wire.
vekbench::WireBytes MessagesBytes() {
  Connections& c = Shared();
  MeltrinServerHandle* h = c.records[0]->handle();
  const uint8_t request[] = {9, 9, 0, 0, 0, 0};
  uint8_t* reply = nullptr;
  int64_t position = meltrin_fish_position(meltrin_get_fish_state_out(h->connection_id));
  int r = trpc_call(h->connection_id, "DEV_getMessages", request, sizeof request, position, &reply, 12, 1, 18, 0, 0,
                    nullptr);
  meltrin_core_free(reply);
  return vekbench::WireBytesOf("DEV_getMessages", 1, 18, sizeof request, position, r);
}

double PingPongRate(int pairs) {
  std::vector<std::unique_ptr<vekbench::PingPong>> peers;
  vekbench::WireBytes bytes = MessagesBytes();
  for (int i = 0; i < pairs; ++i) peers.push_back(std::make_unique<vekbench::PingPong>(bytes));
  return vekbench::CallsPerSecond(pairs, kWindowMs, [&](int i) { return peers[size_t(i)]->RoundTrip(); });
}

// The figure rate(a) / rate(b) from one measurement of each per repetition.
void RateFigure(benchmark::State& state, const std::function<double()>& a, const std::function<double()>& b,
                vekbench::Target target) {
  double x = 0, y = 0;
  for (auto _ : state) {
    x = a();
    y = b();
    if (x < 0 || y < 0) return state.SkipWithError("a call failed");
    state.SetIterationTime(2 * kWindowMs / 1000.0);
  }
  state.counters["first_per_s"] = x;
  state.counters["second_per_s"] = y;
  vekbench::SetFigure(state, y > 0 ? x / y : 0, target);
}

void InfoRate(benchmark::State& state, int connections, bool onTicket) {
  double rate = 0;
  for (auto _ : state) {
    rate = CallRate(connections, onTicket);
    if (rate < 0) return state.SkipWithError("a call failed");
    state.SetIterationTime(kWindowMs / 1000.0);
  }
  vekbench::SetFigure(state, rate, vekbench::Info());
}

const bool kRegistered = [] {
  for (bool onTicket : {false, true}) {
    const std::string path = onTicket ? "two_hop_pool_" : "two_hop_";
    auto rate = [onTicket](int connections) { return [=] { return CallRate(connections, onTicket); }; };
    for (int connections : {1, 8, 64}) {
      vekbench::Figure(path + "per_s_" + std::to_string(connections),
                       [=](benchmark::State& s) { InfoRate(s, connections, onTicket); })
          ->UseManualTime()
          ->Iterations(1);
    }
    vekbench::Figure(path + "rate_8_vs_1",
                     [=](benchmark::State& s) { RateFigure(s, rate(8), rate(1), vekbench::AtLeast(2)); })
        ->UseManualTime()
        ->Iterations(1);
    vekbench::Figure(path + "rate_64_vs_8",
                     [=](benchmark::State& s) { RateFigure(s, rate(64), rate(8), vekbench::AtLeast(1)); })
        ->UseManualTime()
        ->Iterations(1);
    vekbench::Figure(path + "rate_8_vs_tcp_8",
                     [=](benchmark::State& s) {
                       RateFigure(s, rate(8), [] { return PingPongRate(8); }, vekbench::AtLeast(kTcpShare));
                     })
        ->UseManualTime()
        ->Iterations(1);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
