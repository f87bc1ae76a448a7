/*
 * Narrows client result codes to the widths the session and colour services report, and frees or
 * indexes the text lists the client allocates.
 */
#include "session/ClientResults.h"

#include <limits>

#include "client/meltrin.h"

int16_t SessionResult(int32_t result) {
  // Out-of-range codes saturate: for example, 70000 gives 32767 and -70000 gives -32768.
  if (result > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (result < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(result);
}

namespace {

// The low byte of a result, or 0xFF when that byte would pass for 0 or 1.
uint8_t LowByte(int32_t result) {
  // A true 0 or 1 passes through. 256 has the low byte 0 and so reads as 0xFF, while -100 keeps
  // its low byte 0x9C.
  if (result == 0 || result == 1) return static_cast<uint8_t>(result);
  auto low = static_cast<uint8_t>(static_cast<uint32_t>(result) & 0xFFu);
  return low <= 1 ? 0xFF : low;
}

}  // namespace

uint8_t ColourSettingsResult(int32_t result) { return LowByte(result); }

int8_t ColourProfileResult(int32_t result) { return static_cast<int8_t>(LowByte(result)); }

void ClientFree::operator()(char* text) const { meltrin_free(text); }

// A negative count frees no texts, but the list itself is still freed.
void FreeClientTexts(char** texts, int32_t count) {
  if (texts == nullptr) return;
  for (int32_t i = 0; i < count; ++i) meltrin_free(texts[i]);
  meltrin_free(texts);
}

const char* ClientTextAt(char* const* texts, int32_t count, int32_t index) {
  if (texts == nullptr || index < 0 || index >= count) return nullptr;
  return texts[index];
}
