/*
 * Fetches the server's feature list once through the client, keeps the key and value arrays it
 * hands back until destruction, and answers feature queries from them without fetching again.
 */
#include "session/ServerFeatures.h"

#include <cstring>

ServerFeatures::~ServerFeatures() {
  FreeClientTexts(mKeys, mFeatureCount);
  FreeClientTexts(mValues, mFeatureCount);
}

bool ServerFeatures::GetFeaturesList() {
  // A count other than -1 means an earlier fetch succeeded, so the kept arrays stand.
  if (mFeatureCount != -1) return true;
  char** keys = nullptr;
  char** values = nullptr;
  int32_t count = -1;
  mLastResult = SessionResult(FEAT_getFeatureList(ServerHandle(), &keys, &values, &count, nullptr));
  if (mLastResult != 0) {
    FreeClientTexts(keys, count);
    FreeClientTexts(values, count);
    return false;
  }
  mKeys = keys;
  mValues = values;
  mFeatureCount = count;
  return true;
}

int32_t ServerFeatures::GetFeatureCount() {
  if (mFeatureCount == -1) GetFeaturesList();
  return mFeatureCount;
}

bool ServerFeatures::SupportsNamedFeature(const char* name) const {
  if (name == nullptr) return false;
  for (int32_t i = 0; i < mFeatureCount; ++i) {
    const char* key = ClientTextAt(mKeys, mFeatureCount, i);
    if (key != nullptr && std::strcmp(key, name) == 0) {
      const char* value = ClientTextAt(mValues, mFeatureCount, i);
      // Only the exact text "1" switches a feature on, and a later key of the same name is never
      // looked at.
      return value != nullptr && std::strcmp(value, "1") == 0;
    }
  }
  return false;
}
