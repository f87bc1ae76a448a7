#include "client/api/worker_pool.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "client/api/call_record.h"
#include "client/api/config.h"
#include "client/api/connection.h"
#include "client/api/fish.h"
#include "client/api/mutex.h"
#include "client/api/timing.h"
#include "client/api/transport.h"

namespace {

struct Worker {
  meltrin_mutex* wake = nullptr;   // given once per job
  bool permanent = false;
  bool busy = false;               // guarded by gPool
  // The job, handed over before wake is given: a call, or any function.
  trpc_call_record* call = nullptr;
  void (*job)(void*) = nullptr;
  void* job_argument = nullptr;
  Worker* prev = nullptr;          // links in the idle or the busy list
  Worker* next = nullptr;
};

// A doubly linked list of workers.
struct WorkerList {
  Worker* head = nullptr;
  int count = 0;

  void pushFront(Worker* w) {
    w->prev = nullptr;
    w->next = head;
    if (head != nullptr) head->prev = w;
    head = w;
    ++count;
  }
  void remove(Worker* w) {
    if (w->prev != nullptr) w->prev->next = w->next;
    if (w->next != nullptr) w->next->prev = w->prev;
    if (head == w) head = w->next;
    w->prev = w->next = nullptr;
    --count;
  }
};

// One lock for both lists: a worker moves from one to the other under it.
std::mutex gPool;
WorkerList gIdle;  // guarded by gPool
WorkerList gBusy;  // guarded by gPool
std::atomic<int> gIdleSeconds{32};
std::atomic<int> gPermanent{0};
std::atomic<int> gExtra{0};

void* workerThread(void* arg);

Worker* makeWorker(bool permanent) {
  auto* w = new (std::nothrow) Worker;
  if (w == nullptr) return nullptr;
  w->permanent = permanent;
  w->wake = mutex_create(permanent ? MELTRIN_MUTEX_COUNTING : MELTRIN_MUTEX_LOCK);
  if (w->wake == nullptr) {
    delete w;
    return nullptr;
  }
  mutex_take(w->wake);
  pthread_t thread;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int r = pthread_create(&thread, &attr, workerThread, w);
  pthread_attr_destroy(&attr);
  if (r != 0) {
    mutex_destroy(w->wake);
    delete w;
    return nullptr;
  }
  (permanent ? gPermanent : gExtra) += 1;
  return w;
}

// 0 woken for a job; otherwise the wait ran out (extra workers) or failed.
int awaitJob(Worker* w) {
  if (w->permanent) return mutex_take(w->wake);
  int ms = trpc_seconds_to_ms(gIdleSeconds.load());
  if (ms < 0) ms = 0;
  return mutex_take_timed(w->wake, ms / 1000, (ms % 1000) * 1000L);
}

// The worker's job is done: from the busy list to the head of the idle one.
void becomeIdle(void* worker) {
  auto* w = static_cast<Worker*>(worker);
  std::lock_guard<std::mutex> held(gPool);
  gBusy.remove(w);
  gIdle.pushFront(w);
  w->busy = false;
}

void* workerThread(void* arg) {
  auto* w = static_cast<Worker*>(arg);
  for (;;) {
    if (awaitJob(w) != 0) {
      if (w->permanent) continue;
      {
        std::lock_guard<std::mutex> held(gPool);
        if (w->busy) continue;  // dispatched as the wait ran out: the wake is on its way
        gIdle.remove(w);
      }
      mutex_destroy(w->wake);
      delete w;
      gExtra -= 1;
      return nullptr;
    }
    trpc_call_record* call = w->call;
    void (*job)(void*) = w->job;
    void* argument = w->job_argument;
    w->call = nullptr;
    w->job = nullptr;
    if (call != nullptr) {
      // Idle again before the call is seen to end: the caller's next call
      // finds this worker rather than waking another one.
      nb_run_call(call, becomeIdle, w);
    } else {
      job(argument);
      becomeIdle(w);
    }
  }
}

// Hands the job to an idle worker, or to a new extra one: 0, or -1.
int handOver(trpc_call_record* call, void (*job)(void*), void* argument) {
  Worker* w;
  {
    std::lock_guard<std::mutex> held(gPool);
    w = gIdle.head;
    if (w != nullptr) {
      gIdle.remove(w);
    } else {
      w = makeWorker(false);
      if (w == nullptr) return -1;
    }
    gBusy.pushFront(w);
    w->busy = true;
  }
  w->call = call;
  w->job = job;
  w->job_argument = argument;
  mutex_give(w->wake);
  return 0;
}

}  // namespace

int nb_initialize(int workers, int idle_timeout_seconds) {
  static int result = [&] {
    gIdleSeconds = idle_timeout_seconds;
    if (!nb_tickets_ready()) return -1;
    for (int i = 0; i < workers; ++i) {
      Worker* w = makeWorker(true);
      if (w == nullptr) break;
      std::lock_guard<std::mutex> held(gPool);
      gIdle.pushFront(w);
    }
    return 0;
  }();
  return result;
}

void _meltrin_initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    // libgcrypt's first initialisation must come before any thread.
    meltrin_fish_library_init();
    const meltrin_settings settings = meltrin_configured_settings();
    if (nb_initialize(settings.nb_threads, settings.nb_worker_timeout) != 0) std::exit(-2);
    if (trpc_meltrin_global_init(12) != 0) std::exit(-1);
  });
}

int nb_dispatch_job(void (*job)(void*), void* argument) { return handOver(nullptr, job, argument); }

int nb_dispatch(trpc_call_record* call) { return handOver(call, nullptr, nullptr); }

nb_pool_census nb_census() {
  nb_pool_census c{};
  c.permanent = gPermanent.load();
  c.extra = gExtra.load();
  std::lock_guard<std::mutex> held(gPool);
  c.busy = gBusy.count;
  c.idle = gIdle.count;
  return c;
}
