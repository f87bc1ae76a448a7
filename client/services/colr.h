// The colour-profile service (COLR_) and its profile mapping (ICCM_, whose
// operations belong to the COLR_ service and run on its sessions): profile
// descriptions mapped to profile ids, and the device-link profiles joining
// two of them. Every operation is one-hop. Results: 0 success; 1 "not
// found" (also an open for a profile set the server does not know); the
// client's negative codes otherwise. Texts come back allocated; the caller
// frees them with meltrin_free.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

// Opens a session on a profile set (null: none): request
// "%O%0s%0s%0s%0s%0s%0s" (session marker, text5, text4, locale, text2,
// text1, profile set), reply "%n%0n" (result, session id).
int COLR_openSession(MeltrinServerHandle* conn, const char* profileSet, const char* text1, const char* text2,
                     const char* locale, const char* text4, const char* text5, MeltrinSessionHandle* session,
                     MeltrinTicket* ticket);
// Closes it: request "%n" (session id), reply "%n".
int COLR_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// The profile id of a description: request "%O%0s%n" (id marker,
// description, session id), reply "%n%08s" (result, id; 0 may come without
// an id).
int ICCM_mapDescriptionToProfile(MeltrinSessionHandle* session, const char* description, char** id,
                                 MeltrinTicket* ticket);
// The name of the device-link profile from source to destination: request
// "%O%n%0s%0s%n" (name marker, limit, destination, source, session id),
// reply "%n%08s" (result, name).
int ICCM_doesDeviceLinkProfileExist(MeltrinSessionHandle* session, const char* source, const char* destination,
                                    int32_t limit, char** name, MeltrinTicket* ticket);
