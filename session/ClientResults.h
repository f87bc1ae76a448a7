// How the session layer takes what the client hands back: results as 16-bit
// values, and the text lists the client allocates.
#pragma once

#include <cstdint>

// A client result as the session layer reports it. Codes that fit 16 bits
// are kept; larger ones saturate, so that no failure reads as 0 (a server's
// code is outside input and may be any 32-bit value).
int16_t SessionResult(int32_t result);

// Frees a text list of the client: each of its count texts (when the list
// exists; count below 0 frees none), then the list. Either may be null.
void FreeClientTexts(char** texts, int32_t count);

// The text at index of a client list of count texts, or null (no list, an
// index outside 0 to count - 1, or no text there).
const char* ClientTextAt(char* const* texts, int32_t count, int32_t index);
