// The transport's time constants, in milliseconds. Tests shorten them
// through trpc_timing_set_for_testing; nothing else changes them.
#pragma once

struct trpc_timing {
  int keepalive_ms = 16000;            // between keepalive rounds
  int connect_default_ms = 24000;      // connect, banner, version request when given 0
  int key_agreement_byte_ms = 64000;   // each byte of the server's numbers
  int pipe_handshake_ms = 24000;       // the "sock: " greeting
  int length_byte_ms = 2000;           // each character of a reply length
  int payload_ms = 16000;              // a whole reply payload
  // Longest wait between cancel checks, connects included: a pane that stops
  // a call waits at most this long for it to see the cancel, twenty times
  // within the status pane's one-second bound.
  int cancel_poll_ms = 50;
  int cancel_grace_ms = 2000;          // a server's time to end a cancelled call
  int idle_slice_ms = 1024000;         // a wait without deadline, in slices
  int second_ms = 1000;                // one second of a caller's time-out
};

trpc_timing trpc_timing_get();
// A caller's time-out of seconds (> 0) in milliseconds, at most INT_MAX.
int trpc_seconds_to_ms(int seconds);
// A call's time-out of seconds in milliseconds; -1 (no limit) for 0 or less.
inline int trpc_call_timeout_ms(int seconds) { return seconds > 0 ? trpc_seconds_to_ms(seconds) : -1; }
// Test-only: replaces the constants for the whole process.
void trpc_timing_set_for_testing(const trpc_timing& timing);
