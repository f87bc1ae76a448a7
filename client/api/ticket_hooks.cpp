#include "client/api/ticket_hooks.h"

#include <atomic>

namespace {
std::atomic<int (*)(MeltrinTicket*)> gCanceled{nullptr};
std::atomic<int (*)(MeltrinTicket*, float, int)> gProgress{nullptr};
}  // namespace

void trpc_set_ticket_hooks(const trpc_ticket_hooks* hooks) {
  gCanceled = hooks != nullptr ? hooks->canceled_oneshot : nullptr;
  gProgress = hooks != nullptr ? hooks->update_progress : nullptr;
}

int trpc_ticket_canceled_oneshot(MeltrinTicket* ticket) {
  auto fn = gCanceled.load();
  return ticket != nullptr && fn != nullptr ? fn(ticket) : 0;
}

void trpc_ticket_update_progress(MeltrinTicket* ticket, float progress, int steps) {
  auto fn = gProgress.load();
  if (ticket != nullptr && fn != nullptr) fn(ticket, progress, steps);
}
