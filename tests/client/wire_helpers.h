// Test helpers: a fake ticket behind the transport's hooks, a running
// simulated server, and the steps of a wire call for the test operations.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/mutex.h"
#include "client/api/ticket_hooks.h"
#include "client/api/tickets.h"
#include "client/api/timing.h"
#include "client/api/transport.h"
#include "printserver/server.h"
#include "scoped_timing.h"

namespace testing_wire {

// A stand-in ticket for tests of the transport alone. The hooks below
// answer for the fake tickets alive at the moment and pass every other
// ticket on to the worker pool's real ones.
struct FakeTicket;

inline std::mutex& fakeTicketsMutex() {
  static std::mutex m;
  return m;
}
inline std::set<const void*>& fakeTickets() {
  static std::set<const void*> s;
  return s;
}

struct FakeTicket {
  std::atomic<bool> cancel{false};
  std::atomic<bool> delivered{false};
  std::mutex mutex;
  std::vector<std::pair<float, int>> progress;  // guarded by mutex

  FakeTicket() {
    std::lock_guard<std::mutex> lock(fakeTicketsMutex());
    fakeTickets().insert(this);
  }
  ~FakeTicket() {
    std::lock_guard<std::mutex> lock(fakeTicketsMutex());
    fakeTickets().erase(this);
  }
  FakeTicket(const FakeTicket&) = delete;
  FakeTicket& operator=(const FakeTicket&) = delete;

  MeltrinTicket* handle() { return reinterpret_cast<MeltrinTicket*>(this); }
};

inline FakeTicket* asFake(MeltrinTicket* t) {
  std::lock_guard<std::mutex> lock(fakeTicketsMutex());
  return fakeTickets().count(t) != 0 ? reinterpret_cast<FakeTicket*>(t) : nullptr;
}

inline int canceledOnce(MeltrinTicket* t) {
  FakeTicket* f = asFake(t);
  if (f == nullptr) return nb_check_canceled_oneshot(t);
  return f->cancel && !f->delivered.exchange(true) ? 1 : 0;
}

inline int recordProgress(MeltrinTicket* t, float percent, int steps) {
  FakeTicket* f = asFake(t);
  if (f == nullptr) return nb_update_progress(t, percent, steps);
  std::lock_guard<std::mutex> lock(f->mutex);
  f->progress.emplace_back(percent, steps);
  return 0;
}

struct Connection {
  int id = -1;
  int version = -1;
};

// Holds a connection's call lock as a wire call does, from reading the
// outgoing keystream's position to the end of the exchange: at versions 5 to
// 9 the keepalive writes through that keystream too.
class HeldConnection {
 public:
  explicit HeldConnection(int id)
      : state_(trpc_exchange_state(id)), held_(state_ != nullptr ? state_->call_lock : nullptr) {}
  // The outgoing keystream's position now (0 without keystream).
  int64_t position() const {
    meltrin_fish* out = state_ != nullptr ? state_->fish_out : nullptr;
    return out != nullptr ? meltrin_fish_position(out) : 0;
  }
  // trpc_call under the lock held.
  int call(const char* operation, const uint8_t* payload, int length, int64_t position, uint8_t** reply, int version,
           int major, int minor, int timeout, MeltrinTicket* ticket) {
    return trpc_call_locked(state_, operation, payload, length, position, reply, version, major, minor,
                            trpc_call_timeout_ms(timeout), 0, ticket);
  }

 private:
  trpc_connection_state* state_;
  meltrin_held held_;
};

class ServerTest : public ::testing::Test {
 protected:
  void start(printserver::PrintServerConfig config = {}) {
    server_ = std::make_unique<printserver::PrintServer>(std::move(config));
    ASSERT_TRUE(server_->start());
  }
  // Sets up a connection asking for version (-1: 12); id < 0 on failure.
  Connection connect(int version, int timeoutSeconds = 10) {
    Connection c;
    c.version = version;
    c.id = meltrin_trpc_io_initialize("127.0.0.1", server_->port(), &c.version, timeoutSeconds);
    if (c.id >= 0) ids_.push_back(c.id);
    return c;
  }
  void TearDown() override {
    for (int id : ids_) meltrin_trpc_io_disconnect(id);
    if (server_) server_->stop();
  }
  printserver::PrintServerStats stats() { return server_->stats(); }

  std::unique_ptr<printserver::PrintServer> server_;
  std::vector<int> ids_;
};

struct Echo {
  int32_t result = -1;
  int32_t number = 0;
  char* text = nullptr;
  char* secret = nullptr;
  ~Echo() {
    meltrin_core_free(text);
    meltrin_core_free(secret);
  }
};

// The wire call of TEST_echo: the public result code.
inline int echo(const Connection& c, int number, const char* text, const char* secret, Echo* out,
                MeltrinTicket* ticket = nullptr, int timeout = 0) {
  meltrin_core_free(out->text);
  meltrin_core_free(out->secret);
  out->text = out->secret = nullptr;
  meltrin_fish* out_ks = meltrin_get_fish_state_out(c.id);
  meltrin_fish* in_ks = meltrin_get_fish_state_in(c.id);
  int all = c.version < 12;
  uint8_t* reply = nullptr;
  int r;
  {
    HeldConnection held(c.id);
    int64_t position = held.position();
    uint8_t* request = nullptr;
    int n = trpc_sprintf(c.version, all, out_ks, &request, "%n%0s%0#s", number, text, secret);
    r = held.call("TEST_echo", request, n, position, &reply, c.version, 1, 0, timeout, ticket);
    meltrin_core_free(request);
  }
  if (r < 0) return meltrin_client_trpc_map_return_codes(r);
  if (reply == nullptr) return 0;
  int used = trpc_sscanf(c.version, all, in_ks, reply, static_cast<size_t>(r), "%n%n%08s%08#s", &out->result,
                         &out->number, &out->text, &out->secret);
  meltrin_core_free(reply);
  return used < 0 ? used : out->result;
}

// TEST_code: the server answers with the number as the reply length.
inline int code(const Connection& c, int32_t value, uint8_t** reply) {
  meltrin_fish* out_ks = meltrin_get_fish_state_out(c.id);
  HeldConnection held(c.id);
  int64_t position = held.position();
  uint8_t* request = nullptr;
  int n = trpc_sprintf(c.version, c.version < 12, out_ks, &request, "%n", value);
  int r = held.call("TEST_code", request, n, position, reply, c.version, 1, 0, 0, nullptr);
  meltrin_core_free(request);
  return r;
}

}  // namespace testing_wire
