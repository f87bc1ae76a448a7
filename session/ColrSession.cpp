/*
 * Runs the colour-profile session on a profile set, opened with the set's name and the
 * localization's locale. Description-to-profile answers, device-link answers and localized link
 * names are each cached per session and dropped on a new open or on close.
 * GetDeviceLinkNameByKeywords chains all three: it maps both descriptions, asks for the link, then
 * localizes its name.
 */
#include "session/ColrSession.h"

#include <cstring>
#include <string>

#include "session/CallTicket.h"
#include "session/Localization.h"

namespace {

// Copies a client text of at most 255 bytes and its NUL; false, writing
// nothing, for a longer one.
bool CopyName(char* buffer, const char* text) {
  // strnlen stops at 256. A length of 256 means there is no NUL in the first 256 bytes, so the
  // text is rejected; 255 bytes copy 256 with the NUL.
  size_t length = strnlen(text, ColrSession::kNameSize);
  if (length >= ColrSession::kNameSize) return false;
  std::memcpy(buffer, text, length + 1);
  return true;
}

}  // namespace

ColrSession::ColrSession(Vestrona* owner, const char* name) : PigmoraSession(owner, name) {}

// The pending open is finished first, so mOpen reflects its outcome before the close is decided.
ColrSession::~ColrSession() {
  FinishPendingOpen();
  if (mOpen) CloseSession();
}

void ColrSession::KeepOpenName(const char* name) {
  if (name != nullptr) mProfileSetName = name;
  ForgetAnswers();
}

int32_t ColrSession::StartOpen(MeltrinTicket* ticket) {
  Localization* localization = Localizer();
  // With no localization object, the open passes an empty locale.
  const char* locale = localization != nullptr ? localization->GetCurrentLocale() : "";
  return COLR_openSession(ServerHandle(), mProfileSetName, "CSET", "GUEST", locale, "MacVestrona", "",
                          &mSessionHandle, ticket);
}

int32_t ColrSession::SendClose() {
  ForgetAnswers();
  return RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) { return COLR_closeSession(&mSessionHandle, ticket); });
}

int16_t ColrSession::ServiceResult(int32_t result) const { return ColourProfileResult(result); }

void ColrSession::ForgetAnswers() {
  mProfiles.clear();
  mLinks.clear();
  mLinkNames.clear();
}

ColrSession::Profile ColrSession::MapDescription(const char* description) {
  if (description != nullptr) {
    if (auto known = mProfiles.find(description); known != mProfiles.end()) return known->second;
  }
  char* text = nullptr;
  // Only the signed 8-bit result 0 counts as mapped; 1 ("found nothing") and negative client codes
  // do not.
  int8_t result = ColourProfileResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
    return ICCM_mapDescriptionToProfile(&mSessionHandle, description, &text, ticket);
  }));
  ClientText found(text);
  // Unmapped answers are cached too, so a description that failed is not asked again until the
  // answers are forgotten.
  Profile profile{result == 0, found ? std::optional<std::string>(found.get()) : std::nullopt};
  // A null description is not kept: it is no text the next question could
  // repeat.
  if (description != nullptr) mProfiles.emplace(description, profile);
  return profile;
}

bool ColrSession::DescriptionToProfileID(const char* description, char* id) {
  const Profile profile = MapDescription(description);
  if (id == nullptr) return profile.mapped;
  // A mapped description with no id gives true and an empty id. An id longer than 255 bytes gives
  // false and an empty id.
  bool mapped = profile.mapped && (!profile.id || CopyName(id, profile.id->c_str()));
  if (!mapped || !profile.id) id[0] = '\0';
  return mapped;
}

const std::optional<std::string>& ColrSession::LinkBetween(const char* sourceId, const char* destinationId) {
  // try_emplace inserts an empty answer before asking. If the call fails, that empty answer stays
  // cached and the pair is not asked again.
  auto [link, asked] = mLinks.try_emplace({sourceId, destinationId});
  if (!asked) return link->second;
  char* text = nullptr;
  int8_t result = ColourProfileResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
    return ICCM_doesDeviceLinkProfileExist(&mSessionHandle, sourceId, destinationId, kDeviceLinkLimit, &text, ticket);
  }));
  ClientText name(text);
  if (result == 0 && name) link->second = name.get();
  return link->second;
}

CFStringRef ColrSession::LocalizedLinkName(const char* linkName) {
  auto known = mLinkNames.find(linkName);
  if (known == mLinkNames.end()) {
    Localization* localization = Localizer();
    if (localization == nullptr) return nullptr;
    // A null localized name is cached as well. Without a localization object, nothing is cached,
    // so the lookup is tried again next time.
    known = mLinkNames.try_emplace(linkName, localization->GetKeywordString(linkName, nullptr)).first;
  }
  CFStringRef name = known->second.get();
  // The map keeps its own reference, so the caller gets a new one to release.
  return name != nullptr ? CFStringRef(CFRetain(name)) : nullptr;
}

bool ColrSession::GetDeviceLinkNameByKeywords(const char* source, const char* destination, char* linkName,
                                              CFStringRef& displayName) {
  char sourceId[kNameSize];
  char destinationId[kNameSize];
  // If the source does not map, the destination is never asked, and the link question is skipped
  // entirely.
  if (!DescriptionToProfileID(source, sourceId) || !DescriptionToProfileID(destination, destinationId)) {
    return false;
  }
  const std::optional<std::string>& name = LinkBetween(sourceId, destinationId);
  // linkName is written only by a successful CopyName, and displayName is set only on the true
  // path, so a false return leaves both as they were.
  if (!name || linkName == nullptr || !CopyName(linkName, name->c_str())) return false;
  displayName = LocalizedLinkName(linkName);
  return true;
}
