// The cost of the layered call path: one device-name list by hand (encode,
// exchange, decode on the calling thread) next to the same call through its
// public operation (one hop on the connection's queue) and a two-hop call
// (pool worker, then queue); and a localised string from the client's cache
// next to one from the server. All at protocol version 12 on loopback.
#include <benchmark/benchmark.h>

#include <string>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/transport.h"
#include "client/meltrin.h"
#include "printserver/server.h"

namespace {

// A server with the office data and a record connected to it.
class Connected {
 public:
  Connected() {
    printserver::PrintServerConfig config;
    std::string error;
    printserver::loadServerData(VEK_FIXTURES "/printserver/office.txt", &config.data, &error);
    server_ = std::make_unique<printserver::PrintServer>(std::move(config));
    server_->start();
    ok_ = INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, "trpc", server_->port(), -1, 5, &h_,
                                          nullptr) == 0;
  }
  ~Connected() {
    if (ok_) INIT_disconnectFromServer(&h_, nullptr);
    server_->stop();
  }
  bool ok() const { return ok_; }
  MeltrinServerHandle* handle() { return &h_; }

 private:
  std::unique_ptr<printserver::PrintServer> server_;
  MeltrinServerHandle h_{};
  bool ok_ = false;
};

void freeNames(char** names, int32_t count) {
  for (int32_t i = 0; i < count; ++i) meltrin_free(names[i]);
  meltrin_free(names);
}

void BM_NameListByHand(benchmark::State& state) {
  Connected c;
  if (!c.ok()) return state.SkipWithError("no connection");
  MeltrinServerHandle* h = c.handle();
  for (auto _ : state) {
    meltrin_fish* out = meltrin_get_fish_state_out(h->connection_id);
    int64_t position = meltrin_fish_position(out);
    uint8_t* request = nullptr;
    int n = trpc_sprintf(12, 0, out, &request, "%O%O", 1, 1);
    uint8_t* reply = nullptr;
    int r = trpc_call(h->connection_id, "DEV_getPrettyDeviceNameList", request, n, position, &reply, 12, 1, 18, 0, 0,
                      nullptr);
    int32_t result = 0, count = 0;
    char** names = nullptr;
    trpc_sscanf(12, 0, meltrin_get_fish_state_in(h->connection_id), reply, static_cast<size_t>(r), "%n%0n%0@08*s",
                &result, &count, &names, 1, &count);
    freeNames(names, count);
    meltrin_core_free(request);
    meltrin_core_free(reply);
  }
}
BENCHMARK(BM_NameListByHand)->UseRealTime();

void BM_NameListOneHop(benchmark::State& state) {
  Connected c;
  if (!c.ok()) return state.SkipWithError("no connection");
  for (auto _ : state) {
    char** names = nullptr;
    int32_t count = 0;
    DEV_getPrettyDeviceNameList(c.handle(), &names, &count, nullptr);
    freeNames(names, count);
  }
}
BENCHMARK(BM_NameListOneHop)->UseRealTime();

void BM_MessagesTwoHops(benchmark::State& state) {
  Connected c;
  if (!c.ok()) return state.SkipWithError("no connection");
  for (auto _ : state) {
    char* first = nullptr;
    char* second = nullptr;
    DEV_getMessages(c.handle(), 0, &first, &second, nullptr);
    meltrin_free(first);
    meltrin_free(second);
  }
}
BENCHMARK(BM_MessagesTwoHops)->UseRealTime();

// arg 1: the session's strings are cached first.
void BM_LocalisedString(benchmark::State& state) {
  Connected c;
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
