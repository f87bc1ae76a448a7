// How the session layer takes what the client hands back: results as 16-bit
// values, and the text lists the client allocates.
#pragma once

#include <cstdint>
#include <memory>

// A client result as the session layer reports it. Codes that fit 16 bits
// are kept; larger ones saturate, so that no failure reads as 0 (a server's
// code is outside input and may be any 32-bit value).
int16_t SessionResult(int32_t result);

// The 8-bit view the colour services' callers take of a client result:
// unsigned for the colour-settings service (CLDF_), signed for the
// colour-profile and profile-mapping services (COLR_, ICCM_). The client's
// codes keep their low byte (-100, the server lacks the service, reads as
// 0x9C or -100). A code whose low byte would read as success (0) or as the
// services' "no more" (1) reads as 0xFF (-1), so that no failure passes for
// either.
uint8_t ColourSettingsResult(int32_t result);
int8_t ColourProfileResult(int32_t result);

// A text the client allocated, freed with meltrin_free when it goes.
struct ClientFree {
  void operator()(char* text) const;
};
using ClientText = std::unique_ptr<char, ClientFree>;

// Frees a text list of the client: each of its count texts (when the list
// exists; count below 0 frees none), then the list. Either may be null.
void FreeClientTexts(char** texts, int32_t count);

// The text at index of a client list of count texts, or null (no list, an
// index outside 0 to count - 1, or no text there).
const char* ClientTextAt(char* const* texts, int32_t count, int32_t index);
