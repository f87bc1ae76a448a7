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
