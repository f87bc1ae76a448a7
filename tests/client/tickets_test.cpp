// The worker pool, tickets and call queues, with calls of the tests' own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "client/api/call_queue.h"
#include "client/api/connection_state.h"
#include "client/api/tickets.h"
#include "client/api/worker_pool.h"
#include "wire_helpers.h"

namespace {

using namespace std::chrono_literals;

// A call that runs until the test opens the gate.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  // Counted before the call waits, so awaitStarted can tell that a worker has picked the call up.
  std::atomic<int> started{0};
  int result = 0;

  // Sets open under the mutex and wakes every waiter; because the wait checks open, calls that
  // start after the release never block.
  void release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    cv.notify_all();
  }
  void awaitStarted(int n) {
    for (int i = 0; i < 6000 && started < n; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_GE(started.load(), n);
  }
};

int gated(void* arg) {
  auto* g = static_cast<Gate*>(arg);
  ++g->started;
  std::unique_lock<std::mutex> lock(g->mutex);
  g->cv.wait(lock, [g] { return g->open; });
  return g->result;
}

// Whether pred comes true within a time a loaded machine needs.
template <typename Pred>
bool eventually(Pred pred) {
  // Up to 6000 polls 5 ms apart, about 30 s, with one last check after the loop so a late truth
  // still counts.
  for (int i = 0; i < 6000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

TEST(Tickets, FromStartToFreeAndAgain) {
  Gate gate;
  gate.result = 7;
  MeltrinTicket ticket{};
  ASSERT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), 0);
  float progress = -1;
  int32_t steps = -1, result = 0;
  // While the gated call runs, the check succeeds with result MELTRIN_CALL_RUNNING and progress 0,
  // and a second spawn on the same ticket is refused as busy.
  EXPECT_EQ(NB_checkTicket(&ticket, &progress, &steps, &result), 0);
  EXPECT_EQ(result, MELTRIN_CALL_RUNNING);
  EXPECT_EQ(progress, 0.0f);
  EXPECT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), MELTRIN_ERR_TICKET_BUSY);

  // Opening the gate lets the call return 7; NB_block waits for it, after which progress reads
  // 100.
  gate.release();
  EXPECT_EQ(NB_block(&ticket), 0);
  EXPECT_EQ(NB_checkTicket(&ticket, &progress, &steps, &result), 0);
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, nullptr), 0) << "every output may be null";
  EXPECT_EQ(NB_cancel(&ticket), 0) << "a finished call may be asked to stop";
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 7) << "and keeps its result";

  // After NB_destroy every call on the ticket answers -1, yet the ticket can be spawned again; the
  // gate is already open, so that call ends at once.
  EXPECT_EQ(NB_destroy(&ticket), 0);
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, &result), -1);
  EXPECT_EQ(NB_cancel(&ticket), -1);
  EXPECT_EQ(NB_block(&ticket), -1);
  EXPECT_EQ(NB_destroy(&ticket), -1);
  ASSERT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), 0) << "a freed ticket starts anew";
  EXPECT_EQ(NB_destroy(&ticket), 0);
}

TEST(Tickets, NullAndUnusedTickets) {
  // A null pointer and a zero-initialized ticket behave alike: every query fails with -1 and the
  // one-shot cancel check answers 0.
  MeltrinTicket unused{};
  for (MeltrinTicket* t : {static_cast<MeltrinTicket*>(nullptr), &unused}) {
    EXPECT_EQ(NB_checkTicket(t, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(NB_block(t), -1);
    EXPECT_EQ(NB_cancel(t), -1);
    EXPECT_EQ(NB_destroy(t), -1);
    EXPECT_EQ(nb_check_canceled_oneshot(t), 0);
  }
  EXPECT_EQ(nb_update_progress(&unused, 5, 1), -1);
  // The null case must write exactly this error line to stderr.
  testing::internal::CaptureStderr();
  EXPECT_EQ(nb_update_progress(nullptr, 5, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "nb_update_progress: ERROR: ticket==NULL\n");
  EXPECT_EQ(trpc_nb_spawn(nullptr, gated, nullptr, TRPC_SPAWN_POOL), MELTRIN_ERR_NO_MEMORY);
}

TEST(Tickets, ProgressCancelAndTheOneShotCheck) {
  Gate gate;
  MeltrinTicket ticket{};
  ASSERT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), 0);
  // Progress takes the latest value (42.5, then 60), while steps add up: 3 + 2 = 5.
  EXPECT_EQ(nb_update_progress(&ticket, 42.5f, 3), 0);
  EXPECT_EQ(nb_update_progress(&ticket, 60.0f, 2), 0);
  float progress = 0;
  int32_t steps = 0;
  EXPECT_EQ(NB_checkTicket(&ticket, &progress, &steps, nullptr), 0);
  EXPECT_EQ(progress, 60.0f);
  EXPECT_EQ(steps, 5) << "steps add up";

  EXPECT_EQ(nb_check_canceled_oneshot(&ticket), 0);
  EXPECT_EQ(NB_cancel(&ticket), 0);
  // After NB_cancel, nb_update_progress answers 1 instead of 0, and the one-shot check answers 1
  // once and then 0.
  EXPECT_EQ(nb_update_progress(&ticket, 70.0f, 1), 1) << "progress reports the cancel request";
  EXPECT_EQ(nb_check_canceled_oneshot(&ticket), 1);
  EXPECT_EQ(nb_check_canceled_oneshot(&ticket), 0) << "delivered once";
  gate.release();
  int32_t result = 0;
  // The steps reported were 3 + 2 + 1 = 6, yet 7 are expected once the call has ended, along with
  // progress 100 and the gate's default result 0.
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&ticket, &progress, &steps, &result), 0);
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(steps, 7);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, nullptr), -1) << "freed";
}

// Eight threads block in NB_block; after 20 ms none may have passed, and once the gate opens all
// eight must pass before the ticket is destroyed with result 3.
TEST(Tickets, ManyWaitersPassOnceTheCallHasEnded) {
  Gate gate;
  gate.result = 3;
  MeltrinTicket ticket{};
  ASSERT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), 0);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 8; ++i) {
    waiters.emplace_back([&] {
      if (NB_block(&ticket) == 0) ++passed;
    });
  }
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(passed.load(), 0);
  gate.release();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(passed.load(), 8);
  int32_t result = 0;
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&ticket, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 3);
}

// Freeing while others wait: the record outlives every waiter that found it.
TEST(Tickets, DestroyWhileOthersWait) {
  Gate gate;
  MeltrinTicket ticket{};
  ASSERT_EQ(trpc_nb_spawn(&ticket, gated, &gate, TRPC_SPAWN_POOL), 0);
  std::vector<int> results(8, 99);
  std::vector<std::thread> waiters;
  for (int& r : results) waiters.emplace_back([&ticket, &r] { r = NB_block(&ticket); });
  // The sleeps let the waiters and then the destroyer block before the gate opens; a waiter may
  // answer 0 or -1, depending on whether it saw the ended call before the ticket was freed, but
  // every join must complete.
  std::this_thread::sleep_for(20ms);
  int destroyed = 99;
  std::thread destroyer([&] { destroyed = NB_destroy(&ticket); });
  std::this_thread::sleep_for(10ms);
  gate.release();
  destroyer.join();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(destroyed, 0);
  for (int r : results) EXPECT_TRUE(r == 0 || r == -1) << r;
  EXPECT_EQ(NB_checkTicket(&ticket, nullptr, nullptr, nullptr), -1);
}

// A ticket with a null first member and a handle whose cancel_refusal is set must answer
// MELTRIN_ERR_REFUSED to NB_cancel, not the -1 that an unused ticket gives.
TEST(Tickets, ACancelRefusingConnectionAnswersMinus6) {
  MeltrinServerHandle handle{};
  handle.cancel_refusal = 1;
  MeltrinTicket ticket{nullptr, &handle};
  EXPECT_EQ(NB_cancel(&ticket), MELTRIN_ERR_REFUSED);
}

// Whatever workers earlier calls of the process left (permanent ones and
// extra ones not yet ended), a burst larger than the idle workers makes as
// many extra ones as it needs, nobody waits, and once idle again the extra
// workers end while the permanent ones stay.
TEST(WorkerPool, ABurstMakesExtraWorkersThatEndWhenIdle) {
  testing_wire::ScopedTiming fast([](trpc_timing& t) { t.second_ms = 5; });  // 32 idle seconds: 160 ms
  _meltrin_initialize();
  // Earlier tests in the process may leave calls running, so the census is taken only once none is
  // busy.
  ASSERT_TRUE(eventually([] { return nb_census().busy == 0; })) << "a call of an earlier test still runs";
  const nb_pool_census before = nb_census();
  ASSERT_GE(before.permanent, 1);

  Gate gate;
  // One call more than there are idle workers: with 3 idle, 4 calls are spawned, so the fourth
  // finds none idle and needs an extra worker.
  const int n = before.idle + 1;
  std::vector<MeltrinTicket> tickets(static_cast<size_t>(n));
  for (MeltrinTicket& t : tickets) ASSERT_EQ(trpc_nb_spawn(&t, gated, &gate, TRPC_SPAWN_POOL), 0);
  gate.awaitStarted(n);  // nobody waited for a worker
  EXPECT_TRUE(eventually([n] {
    nb_pool_census c = nb_census();
    return c.busy == n && c.idle == 0 && c.permanent + c.extra == n;
  })) << "every worker busy, one made for the call that found none idle";
  EXPECT_GE(nb_census().extra, 1);
  gate.release();
  for (MeltrinTicket& t : tickets) EXPECT_EQ(NB_destroy(&t), 0);
  // Every worker ran a call of the burst, so every extra one now waits with
  // the short idle time.
  EXPECT_TRUE(eventually([] { return nb_census().extra == 0; })) << "the extra workers end after their idle time";
  nb_pool_census after = nb_census();
  EXPECT_EQ(after.permanent, before.permanent) << "permanent workers stay";
  EXPECT_TRUE(eventually([&] { return nb_census().idle == before.permanent; }));
}

// A connection's call queue without a transport behind it.
class CallQueue : public ::testing::Test {
 protected:
  // SetUp gives the handle a fresh connection id and points self at the handle itself before
  // meltrin_init_packager, which must succeed.
  void SetUp() override {
    _meltrin_initialize();
    handle_.connection_id = meltrin_new_connection_id();
    handle_.bridge_state = 1;  // its state goes with the queue
    handle_.self = &handle_;
    ASSERT_EQ(meltrin_init_packager(&handle_), 0);
  }
  void TearDown() override {
    // Skips the uninit when the id is negative, as after CallsQueuedBeforeTheStopStillRun, whose
    // stop leaves the id at -1.
    if (handle_.connection_id >= 0) meltrin_uninit_packager(&handle_);
  }
  MeltrinServerHandle handle_{};
};

struct Recorder {
  std::mutex mutex;
  // order is appended under mutex; running counts the calls inside record at one time, and most
  // holds the highest count seen.
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
};
struct Step {
  Recorder* recorder;
  int index;
};

int record(void* arg) {
  auto* s = static_cast<Step*>(arg);
  int now = ++s->recorder->running;
  int seen = s->recorder->most;
  // Raises most to now unless it is already higher; a failed compare_exchange_weak reloads seen,
  // so the loop ends once now is not above it or the store succeeds. With running 2 and most 1, it
  // stores 2.
  while (now > seen && !s->recorder->most.compare_exchange_weak(seen, now)) {
  }
  // The 1 ms sleep keeps each call inside the counted span long enough for overlapping calls to
  // show up in most.
  std::this_thread::sleep_for(1ms);
  {
    std::lock_guard<std::mutex> lock(s->recorder->mutex);
    s->recorder->order.push_back(s->index);
  }
  --s->recorder->running;
  return s->index;
}

TEST_F(CallQueue, RunsItsCallsOneAtATimeInOrder) {
  Recorder recorder;
  std::vector<Step> steps;
  for (int i = 0; i < 20; ++i) steps.push_back({&recorder, i});
  std::vector<MeltrinTicket> tickets(steps.size(), MeltrinTicket{nullptr, &handle_});
  for (size_t i = 0; i < steps.size(); ++i) {
    ASSERT_EQ(trpc_nb_spawn(&tickets[i], record, &steps[i], TRPC_SPAWN_QUEUE), 0);
  }
  for (size_t i = 0; i < tickets.size(); ++i) {
    int32_t result = -1;
    EXPECT_EQ(nb_wait_check_progress_and_destroy(&tickets[i], nullptr, nullptr, &result), 0);
    EXPECT_EQ(result, static_cast<int>(i));
  }
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(recorder.order, expected);
  // The order 0..19 shows first-in first-out, and a peak of 1 shows that no two calls ever
  // overlapped.
  EXPECT_EQ(recorder.most.load(), 1);
}

TEST_F(CallQueue, CallsQueuedBeforeTheStopStillRun) {
  Gate gate;
  MeltrinTicket first{nullptr, &handle_};
  // The first call blocks on the gate, so the second is still queued when the stop begins.
  ASSERT_EQ(trpc_nb_spawn(&first, gated, &gate, TRPC_SPAWN_QUEUE), 0);
  Recorder recorder;
  Step step{&recorder, 5};
  MeltrinTicket second{nullptr, &handle_};
  ASSERT_EQ(trpc_nb_spawn(&second, record, &step, TRPC_SPAWN_QUEUE), 0);
  gate.awaitStarted(1);
  // The stop runs on its own thread and the gate opens 10 ms later, so the stop begins while the
  // first call runs and the second waits.
  std::thread stopper([&] { meltrin_uninit_packager(&handle_); });
  std::this_thread::sleep_for(10ms);
  gate.release();
  stopper.join();
  EXPECT_EQ(handle_.connection_id, -1);
  int32_t result = 0;
  EXPECT_EQ(nb_wait_check_progress_and_destroy(&second, nullptr, nullptr, &result), 0);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(NB_destroy(&first), 0);

  MeltrinTicket late{nullptr, &handle_};
  EXPECT_EQ(trpc_nb_spawn(&late, gated, &gate, TRPC_SPAWN_QUEUE), MELTRIN_ERR_NOT_ALIVE) << "no queue any more";
  EXPECT_EQ(NB_checkTicket(&late, nullptr, nullptr, nullptr), -1) << "nothing was started";
}

}  // namespace
