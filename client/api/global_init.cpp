// Process-wide set-up: broken-pipe handling, numeric locale, the keepalive.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <mutex>

#include "client/api/connection_state.h"
#include "client/api/fish.h"
#include "client/api/mutex.h"
#include "client/api/timing.h"
#include "client/api/transport.h"
#include "client/api/wire_frames.h"

namespace {

// The handler's lines are made before it is installed: inside it only
// write(2) is used.
char gPipeLine[128];
size_t gPipeLineLength = 0;

void writeAll(const char* text, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDERR_FILENO, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

extern "C" void meltrin_sigpipe_handler(int signal) {
  int saved = errno;
  writeAll(gPipeLine, gPipeLineLength);
  char line[48] = "handled sigpipe with flag ";
  size_t n = std::strlen(line);
  char digits[12];
  int d = 0;
  unsigned v = static_cast<unsigned>(signal);
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && d < 11);
  while (d > 0) line[n++] = digits[--d];
  line[n++] = '\n';
  writeAll(line, n);
  errno = saved;
}

namespace {

meltrin_mutex* gKeepaliveLock = nullptr;
bool gFirstRunFailed = false;
bool gKeepaliveStarted = false;  // guarded by the global lock

void installPipeHandler() {
  std::snprintf(gPipeLine, sizeof gPipeLine, "perror: %s\n", std::strerror(EPIPE));
  gPipeLineLength = std::strlen(gPipeLine);
  struct sigaction sa {};
  sa.sa_handler = meltrin_sigpipe_handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // stays installed
  sigaction(SIGPIPE, &sa, nullptr);
}

void setNumericLocale() {
  if (std::setlocale(LC_NUMERIC, "English") != nullptr) return;
  if (std::setlocale(LC_NUMERIC, "POSIX") != nullptr) return;
  std::setlocale(LC_NUMERIC, "C");
}

void keepaliveVisit(trpc_connection_state* s, void*) {
  if (mutex_trytake(s->call_lock) != 0) return;  // busy with a call
  if (s->version >= 3 && s->alive && s->socket >= 0) {
    meltrin_sure_write(s, &kTrpcKeepalive, 1, trpc_write_protection(s, s->version, TRPC_DATA_HEADER));
  }
  // An idle connection holds no buffers; a busy one makes them again.
  trpc_buffer_release(&s->request);
  trpc_buffer_release(&s->reply);
  mutex_give(s->call_lock);
}

void* keepaliveThread(void*) {
  for (;;) {
    int ms = trpc_timing_get().keepalive_ms;
    // The lock is held by the initialisation: the wait always runs out.
    if (mutex_take_timed(gKeepaliveLock, ms / 1000, (ms % 1000) * 1000) == 0) mutex_give(gKeepaliveLock);
    trpc_for_each_connection(keepaliveVisit, nullptr);
  }
  return nullptr;
}

}  // namespace

int trpc_meltrin_global_init(int version) {
  static std::once_flag firstRun;
  std::call_once(firstRun, [] {
    meltrin_fish_library_init();
    installPipeHandler();
    setNumericLocale();
    gKeepaliveLock = mutex_create(MELTRIN_MUTEX_LOCK);
    gFirstRunFailed = trpc_global_lock() == nullptr || gKeepaliveLock == nullptr;
  });
  if (gFirstRunFailed) return 1;
  meltrin_mutex* global = trpc_global_lock();
  mutex_take(global);
  int result = 0;
  // Started once: a second start would wait forever for the keepalive lock.
  if (version > 2 && !gKeepaliveStarted) {
    mutex_take(gKeepaliveLock);
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (pthread_create(&thread, &attr, keepaliveThread, nullptr) == 0) {
      gKeepaliveStarted = true;
    } else {
      mutex_give(gKeepaliveLock);
      result = 1;
    }
    pthread_attr_destroy(&attr);
  }
  mutex_give(global);
  return result;
}
