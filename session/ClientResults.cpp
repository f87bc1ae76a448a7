#include "session/ClientResults.h"

#include <limits>

#include "client/meltrin.h"

int16_t SessionResult(int32_t result) {
  if (result > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (result < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(result);
}

void FreeClientTexts(char** texts, int32_t count) {
  if (texts == nullptr) return;
  for (int32_t i = 0; i < count; ++i) meltrin_free(texts[i]);
  meltrin_free(texts);
}

const char* ClientTextAt(char* const* texts, int32_t count, int32_t index) {
  if (texts == nullptr || index < 0 || index >= count) return nullptr;
  return texts[index];
}
