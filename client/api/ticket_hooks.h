// How the transport sees the ticket of a call: by default through the
// worker pool's tickets (nb_check_canceled_oneshot, nb_update_progress).
// Tests of the transport alone may put their own in front.
#pragma once

struct MeltrinTicket;

struct trpc_ticket_hooks {
  // 1 exactly once after a cancel was requested for the ticket's call, else 0.
  int (*canceled_oneshot)(MeltrinTicket* ticket);
  // Records a progress message (percent done, step count) on the ticket.
  int (*update_progress)(MeltrinTicket* ticket, float progress, int steps);
};

// Installs the hooks for the whole process (null: the pool's tickets).
// Install before the first call.
void trpc_set_ticket_hooks(const trpc_ticket_hooks* hooks);

int trpc_ticket_canceled_oneshot(MeltrinTicket* ticket);
void trpc_ticket_update_progress(MeltrinTicket* ticket, float progress, int steps);
