// Process-wide set-up of the client tests: the ticket hooks, a short
// keepalive period and cancel poll, and the library's initialisation.
#include <gtest/gtest.h>

#include "wire_helpers.h"

namespace {

class ClientEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static const trpc_ticket_hooks hooks = {testing_wire::canceledOnce, testing_wire::recordProgress};
    trpc_set_ticket_hooks(&hooks);
    trpc_timing t = trpc_timing_get();
    t.keepalive_ms = 50;
    t.cancel_poll_ms = 20;
    trpc_timing_set_for_testing(t);
    ASSERT_EQ(trpc_meltrin_global_init(12), 0);
    ASSERT_EQ(trpc_meltrin_global_init(12), 0) << "a second run must not wait for the keepalive lock";
  }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ClientEnvironment);

}  // namespace
