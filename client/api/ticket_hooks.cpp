/*
 * Keeps the process-wide cancel and progress hooks as atomic function pointers that start as the
 * worker pool's own. Each forwarding call loads the current pointer and does nothing, or answers
 * 0, for a null ticket or a null hook.
 */
#include "client/api/ticket_hooks.h"

#include <atomic>

#include "client/api/tickets.h"

namespace {
std::atomic<int (*)(MeltrinTicket*)> gCanceled{nb_check_canceled_oneshot};
std::atomic<int (*)(MeltrinTicket*, float, int)> gProgress{nb_update_progress};
}  // namespace

void trpc_set_ticket_hooks(const trpc_ticket_hooks* hooks) {
  gCanceled = hooks != nullptr ? hooks->canceled_oneshot : nb_check_canceled_oneshot;
  gProgress = hooks != nullptr ? hooks->update_progress : nb_update_progress;
}

int trpc_ticket_canceled_oneshot(MeltrinTicket* ticket) {
  auto fn = gCanceled.load();
  return ticket != nullptr && fn != nullptr ? fn(ticket) : 0;
}

void trpc_ticket_update_progress(MeltrinTicket* ticket, float progress, int steps) {
  auto fn = gProgress.load();
  if (ticket != nullptr && fn != nullptr) fn(ticket, progress, steps);
}
