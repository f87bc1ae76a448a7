/*
 * Keeps the transport's time constants for the whole process, starting from the defaults of a
 * default-built trpc_timing. Each field sits in its own atomic, so trpc_timing_get copies them
 * into a plain struct with relaxed loads and no lock, and trpc_timing_set_for_testing overwrites
 * every field.
 */
#include "client/api/timing.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace {

// Each constant on its own: reading them takes no lock, and tests replace
// them only between calls.
struct Atomic {
  // One atomic per field of trpc_timing; store must be given every field so none keeps an older
  // value.
  std::atomic<int> keepalive_ms, connect_default_ms, key_agreement_byte_ms, pipe_handshake_ms, length_byte_ms,
      payload_ms, cancel_poll_ms, cancel_grace_ms, idle_slice_ms, second_ms;
  explicit Atomic(const trpc_timing& t) { store(t); }
  void store(const trpc_timing& t) {
    keepalive_ms = t.keepalive_ms;
    connect_default_ms = t.connect_default_ms;
    key_agreement_byte_ms = t.key_agreement_byte_ms;
    pipe_handshake_ms = t.pipe_handshake_ms;
    length_byte_ms = t.length_byte_ms;
    payload_ms = t.payload_ms;
    cancel_poll_ms = t.cancel_poll_ms;
    cancel_grace_ms = t.cancel_grace_ms;
    idle_slice_ms = t.idle_slice_ms;
    second_ms = t.second_ms;
  }
};

// Built from trpc_timing{}, so until a test stores new values each reader sees the header's
// defaults, such as a cancel_poll_ms of 50.
Atomic gTiming{trpc_timing{}};

}  // namespace

trpc_timing trpc_timing_get() {
  trpc_timing t;
  t.keepalive_ms = gTiming.keepalive_ms.load(std::memory_order_relaxed);
  t.connect_default_ms = gTiming.connect_default_ms.load(std::memory_order_relaxed);
  t.key_agreement_byte_ms = gTiming.key_agreement_byte_ms.load(std::memory_order_relaxed);
  t.pipe_handshake_ms = gTiming.pipe_handshake_ms.load(std::memory_order_relaxed);
  t.length_byte_ms = gTiming.length_byte_ms.load(std::memory_order_relaxed);
  t.payload_ms = gTiming.payload_ms.load(std::memory_order_relaxed);
  t.cancel_poll_ms = gTiming.cancel_poll_ms.load(std::memory_order_relaxed);
  t.cancel_grace_ms = gTiming.cancel_grace_ms.load(std::memory_order_relaxed);
  t.idle_slice_ms = gTiming.idle_slice_ms.load(std::memory_order_relaxed);
  t.second_ms = gTiming.second_ms.load(std::memory_order_relaxed);
  return t;
}

void trpc_timing_set_for_testing(const trpc_timing& timing) { gTiming.store(timing); }

int trpc_seconds_to_ms(int seconds) {
  // The product is formed in 64 bits so it cannot overflow int: 3000000 seconds at 1000 ms gives
  // 3000000000, which is clamped to INT_MAX. Only the upper end is clamped, so a negative seconds
  // gives a negative result.
  int64_t ms = int64_t{seconds} * gTiming.second_ms.load(std::memory_order_relaxed);
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}
