// Transport pieces shared between its own files.
#pragma once

#include <cstdint>

struct MeltrinTicket;

// trpc_call with the time-out in milliseconds (< 0: no limit).
int trpc_call_ms(int id, const char* operation, const uint8_t* payload, int payload_length, int64_t position,
                 uint8_t** reply, int version, int major, int minor, int timeout_ms, int flag, MeltrinTicket* ticket);
