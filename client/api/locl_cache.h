// The localised-string cache: a localisation session's whole string table,
// pulled from the server once, answers look-ups from memory. Each entry
// holds two red-black trees of {key, value} pairs: tree 0 the
// context-qualified strings ("context_key"), tree 1 the plain ones. In the
// server's table the sentinel pair separates them (context-qualified first).
// Entries are kept newest first; a session filled twice uses the newer.
// One lock guards the list and every search; any thread may call these.
#pragma once

#include <cstdint>

#include "client/api/client_types.h"

inline constexpr char kLoclSentinelKey[] = "the rain in spain falls mainly on the plain";
inline constexpr char kLoclSentinelValue[] = "by george, i think she's got it";

// Counts a localisation session opened, or closed (not below 0).
void locl_count_open();
void locl_count_close();
// The number of open localisation sessions counted.
int locl_open_count();

// Makes a new entry for the session from the server's table: keys[i] with
// values[i], count pairs. Takes the texts and frees both arrays (either may
// be null: its pairs have no key or no value). Pairs without key or value
// are dropped. A count below 1 makes no entry. 0, or -3 without memory.
int locl_fill_cache(MeltrinSessionHandle* session, char** keys, char** values, int32_t count);
// Drops every entry of the session.
void locl_drop_cache(MeltrinSessionHandle* session);

// Looks the key up in the newest entry of the session: with a context
// "context_key" in tree 0, else (or when absent there) the key in tree 1.
// 0 found (*out is a new copy, freed with meltrin_free), 1 not found (*out
// is null).
int locl_getCachedStringWithContext(MeltrinSessionHandle* session, const char* context, const char* key, char** out);
