// The client's one lock-and-signal primitive: a counting semaphore of the
// platform. Kind 1 counts up to 999 (signals); every other kind up to 1
// (locks). Both start available (count 1). Any thread may call these.
#pragma once

struct meltrin_mutex;

enum { MELTRIN_MUTEX_COUNTING = 1, MELTRIN_MUTEX_LOCK = 2 };
enum { MELTRIN_MUTEX_TIMEOUT = 15 };

// A new semaphore, or null after writing the system error to standard error.
meltrin_mutex* mutex_create(int kind);
// 0 when taken (waits without limit), -1 on a failure.
int mutex_take(meltrin_mutex* m);
// 0 when taken at once, -1 otherwise.
int mutex_trytake(meltrin_mutex* m);
// 0 taken, MELTRIN_MUTEX_TIMEOUT (15) when the time ran out, -1 on a failure.
int mutex_take_timed(meltrin_mutex* m, long seconds, long microseconds);
// 0, or -1 on a failure (also when a lock is given while available).
int mutex_give(meltrin_mutex* m);
// Frees it; null is ignored. Nobody may wait on it.
void mutex_destroy(meltrin_mutex* m);

// Holds a lock for a scope; a null lock holds nothing.
class meltrin_held {
 public:
  explicit meltrin_held(meltrin_mutex* m) : m_(m) {
    if (m_ != nullptr) mutex_take(m_);
  }
  ~meltrin_held() {
    if (m_ != nullptr) mutex_give(m_);
  }
  meltrin_held(const meltrin_held&) = delete;
  meltrin_held& operator=(const meltrin_held&) = delete;
  bool held() const { return m_ != nullptr; }

 private:
  meltrin_mutex* m_;
};
