// The localisation service (LOCL_): the server's locales and encodings, and
// its localised strings through a localisation session, answered from the
// client's cache (client/api/locl_cache.h) where it can. Texts and lists
// are allocated; the caller frees them with meltrin_free.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

// Opens a session for a locale and encoding (two-hop): request "%O%0s%0s%n"
// (session marker, encoding, locale, index), reply "%n%0n".
int LOCL_openSession(MeltrinServerHandle* conn, int32_t index, const char* locale, const char* encoding,
                     MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Closes it (two-hop) and drops its cache entries in any case.
int LOCL_closeSession(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// Pulls the session's whole string table into the cache (local): 0, or the
// code of the table's exchange.
int LOCL_cacheStrings(MeltrinSessionHandle* session, MeltrinTicket* ticket);
// The text of a key (two-hop; *text is cleared first): the cache with the
// context, the server with the context, and when the server answers -100
// the cache without it and last the server for the key alone.
int LOCL_getStringWithContext(MeltrinSessionHandle* session, const char* context, const char* key, char** text,
                              MeltrinTicket* ticket);
// The server's locales and encodings, and its defaults (one-hop).
int LOCL_getLocales(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket);
int LOCL_getDefaultLocale(MeltrinServerHandle* conn, char** name, MeltrinTicket* ticket);
int LOCL_getEncodings(MeltrinServerHandle* conn, char*** names, int32_t* count, MeltrinTicket* ticket);
int LOCL_getDefaultEncoding(MeltrinServerHandle* conn, char** name, MeltrinTicket* ticket);
