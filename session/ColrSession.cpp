#include "session/ColrSession.h"

#include <cstring>

#include "session/CallTicket.h"
#include "session/Localization.h"

namespace {

// Copies a client text of at most 255 bytes and its NUL; false, writing
// nothing, for a longer one.
bool CopyName(char* buffer, const char* text) {
  size_t length = strnlen(text, ColrSession::kNameSize);
  if (length >= ColrSession::kNameSize) return false;
  std::memcpy(buffer, text, length + 1);
  return true;
}

}  // namespace

ColrSession::ColrSession(Vestrona* owner, const char* name) : PigmoraSession(owner, name) {}

ColrSession::~ColrSession() {
  FinishPendingOpen();
  if (mOpen) CloseSession();
}

void ColrSession::KeepOpenName(const char* name) {
  if (name != nullptr) mProfileSetName = name;
}

int32_t ColrSession::StartOpen(MeltrinTicket* ticket) {
  Localization* localization = Localizer();
  const char* locale = localization != nullptr ? localization->GetCurrentLocale() : "";
  return COLR_openSession(ServerHandle(), mProfileSetName, "CSET", "GUEST", locale, "MacVestrona", "",
                          &mSessionHandle, ticket);
}

int32_t ColrSession::SendClose() {
  return RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) { return COLR_closeSession(&mSessionHandle, ticket); });
}

int16_t ColrSession::ServiceResult(int32_t result) const { return ColourProfileResult(result); }

bool ColrSession::DescriptionToProfileID(const char* description, char* id) {
  char* text = nullptr;
  int8_t result = ColourProfileResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
    return ICCM_mapDescriptionToProfile(&mSessionHandle, description, &text, ticket);
  }));
  ClientText found(text);
  if (id == nullptr) return result == 0;
  bool mapped = result == 0 && (!found || CopyName(id, found.get()));
  if (!mapped || !found) id[0] = '\0';
  return mapped;
}

bool ColrSession::GetDeviceLinkNameByKeywords(const char* source, const char* destination, char* linkName,
                                              CFStringRef& displayName) {
  char sourceId[kNameSize];
  char destinationId[kNameSize];
  if (!DescriptionToProfileID(source, sourceId) || !DescriptionToProfileID(destination, destinationId)) {
    return false;
  }
  char* text = nullptr;
  int8_t result = ColourProfileResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
    return ICCM_doesDeviceLinkProfileExist(&mSessionHandle, sourceId, destinationId, kDeviceLinkLimit, &text, ticket);
  }));
  ClientText name(text);
  if (result != 0 || !name || linkName == nullptr || !CopyName(linkName, name.get())) return false;
  Localization* localization = Localizer();
  displayName = localization != nullptr ? localization->GetKeywordString(linkName, nullptr) : nullptr;
  return true;
}
