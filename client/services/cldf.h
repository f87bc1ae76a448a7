// The colour-settings service (CLDF_): a device's colour keys, each with
// its default value and its values in the server's order, walked through a
// colour-settings session. Every operation is one-hop. Results: 0 success;
// 1 "no more" (setNextKey at the end, getNextValue after the last value,
// an open for a device the server does not know); the client's negative
// codes otherwise. Texts come back allocated; the caller frees them with
// meltrin_free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "client/api/client_types.h"

// Room of the caller's key buffer: at most 255 bytes and a NUL.
constexpr size_t kCldfKeySize = 256;

// Opens a session for a device (null: none): request "%O%i%0s%0s%0s%0s%0s"
// (session marker, mode, text4, text3, text2, text1, device), reply
// "%n%0n" (result, session id).
int CLDF_openSession(MeltrinServerHandle* conn, const char* device, const char* text1, const char* text2,
                     const char* text3, const char* text4, uint8_t mode, MeltrinSessionHandle* session,
                     MeltrinTicket* ticket);
// Closes it: request "%n" (session id), reply "%n".
int CLDF_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Makes the next key current (the first on the first call): request "%n"
// (session id), reply "%n": 0 while a key is current, 1 at the end.
int CLDF_setNextKey(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// The current key into the caller's buffer of kCldfKeySize bytes, when one
// came (a key that does not fit is cut to 255 bytes and terminated);
// request "%O%n" (key marker, session id), reply "%n%0s".
int CLDF_getCurrentKey(MeltrinSessionHandle* session, char* key, MeltrinTicket* ticket);
// The current key's default value, and its values one by one (each call
// the next; 1 after the last): request "%O%n" (value marker, session id),
// reply "%n%08s" (result, the value, allocated, may be null).
int CLDF_getDefaultValue(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket);
int CLDF_getNextValue(MeltrinSessionHandle* session, char** value, MeltrinTicket* ticket);
