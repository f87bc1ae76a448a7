/*
 * Implements the colour-settings session. Sync opens run on the owner's call ticket and async
 * opens on the session's own ticket. Entry points that open, close or destroy the session first
 * wait out a pending async open, so that the open flag and mLastResult are settled.
 * GetColorSettings steps the server's key cursor with NextKey, and ReadKey reads each acceptable
 * key's default and values into a KeywordContainer. Results pass through ColourSettingsResult into
 * the 8-bit view. Refusals set a flag that turns the normal end into kPigmoraRefused.
 */
#include "session/PigmoraSession.h"

#include <cstring>

#include "session/CallTicket.h"
#include "session/Localization.h"
#include "session/Vestrona.h"

namespace {

// The byte the colour-settings open passes after its four texts.
constexpr uint8_t kOpenMode = 2;

// At most maxLength bytes, none of them a control byte.
bool Printable(const char* text, size_t maxLength) {
  // Reading at most one byte past the limit is enough to detect a text that is too long: 256 bytes
  // against a limit of 255 fail.
  size_t length = strnlen(text, maxLength + 1);
  if (length > maxLength) return false;
  for (size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

bool AcceptableKey(const char* key) { return key[0] != '\0' && Printable(key, PigmoraSession::kMaxKeyLength); }

bool AcceptableValue(const char* value) {
  return value != nullptr && value[0] != '\0' && Printable(value, PigmoraSession::kMaxValueLength);
}

}  // namespace

bool ColourConnectionFailed(uint8_t result) {
  for (int32_t lost : {MELTRIN_ERR_NO_SERVER, MELTRIN_ERR_NOT_ALIVE, MELTRIN_ERR_BAD_HANDLE, MELTRIN_ERR_TIMEOUT}) {
    // Each client code goes through the same one-byte conversion as the result before comparing.
    if (result == ColourSettingsResult(lost)) return true;
  }
  return false;
}

PigmoraSession::PigmoraSession(Vestrona* owner, const char* deviceName)
    : SessionBasedClass(owner), mDeviceName(deviceName) {}

PigmoraSession::~PigmoraSession() {
  // Waiting first lets a finished async open set mOpen, so that session is closed too.
  FinishPendingOpen();
  if (mOpen) CloseSession();
}

int16_t PigmoraSession::OpenSession(const char* name) {
  FinishPendingOpen();
  KeepOpenName(name);
  int16_t result = ServiceResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) { return StartOpen(ticket); }));
  mLastResult = result;
  // A failed open leaves mOpen as it was and only records the result for IsDone.
  if (result == 0) mOpen = true;
  return result;
}

AsyncTicket* PigmoraSession::OpenSessionAsync(const char* name) {
  FinishPendingOpen();
  AsyncTicket* ticket = AsyncTicket::Create(this);
  if (ticket == nullptr) return nullptr;
  KeepOpenName(name);
  // Frees the record of the ticket's last call, so that it can start again.
  NB_destroy(&mOwnTicket);
  // A start that fails records its result now and leaves nothing pending, so IsDone reports it at
  // once.
  int32_t started = StartOpen(&mOwnTicket);
  if (started == 0) {
    mPendingOperation = kPendingOpen;
  } else {
    mLastResult = ServiceResult(started);
  }
  return ticket;
}

int16_t PigmoraSession::CloseSession() {
  FinishPendingOpen();
  if (!mOpen) return 0;
  int16_t result = ServiceResult(SendClose());
  mOpen = false;
  return result;
}

bool PigmoraSession::IsDone(float& progress, int32_t& result) {
  bool done = SessionBasedClass::IsDone(progress, result);
  // The base's result is replaced by the service's 8-bit result that the open recorded.
  if (done) result = mLastResult;
  return done;
}

PhaseInfoBlock PigmoraSession::AsyncCompletion(AsyncTicket*) {
  if (mPendingOperation == kPendingOpen) {
    // This value remains as the result if the ticket check writes none.
    int32_t result = MELTRIN_ERR_FAILED;
    NB_checkTicket(&mOwnTicket, nullptr, nullptr, &result);
    // Cleared first, so FinishPendingOpen and the destructor do not wait on this ticket again.
    mPendingOperation = kNoPendingOperation;
    mLastResult = ServiceResult(result);
    if (mLastResult == 0) mOpen = true;
  }
  return PhaseInfoBlock();
}

void PigmoraSession::FinishPendingOpen() {
  if (mPendingOperation != kPendingOpen) return;
  // Blocks until the own ticket's call ends, then completes it as the ticket's completion would.
  NB_block(&mOwnTicket);
  AsyncCompletion(nullptr);
}

Localization* PigmoraSession::Localizer() const {
  return mOwner != nullptr ? mOwner->GetLocalizationObject() : nullptr;
}

CFStringRef PigmoraSession::ShownName(CFStringRef localized, const char* text) const {
  if (localized != nullptr || mOwner == nullptr) return localized;
  // Only with no localized name does the server's text itself become the name. That string is new,
  // as a localized one is.
  return mOwner->CreateServerString(text);
}

void PigmoraSession::KeepOpenName(const char* name) {
  if (name != nullptr) mDeviceName = name;
}

int32_t PigmoraSession::StartOpen(MeltrinTicket* ticket) {
  return CLDF_openSession(ServerHandle(), mDeviceName, "", "", "", "", kOpenMode, &mSessionHandle, ticket);
}

int32_t PigmoraSession::SendClose() {
  return RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) { return CLDF_closeSession(&mSessionHandle, ticket); });
}

int32_t PigmoraSession::NextKey() {
  return RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) { return CLDF_setNextKey(&mSessionHandle, ticket); });
}

int16_t PigmoraSession::ServiceResult(int32_t result) const { return ColourSettingsResult(result); }

uint8_t PigmoraSession::GetColorSettings() {
  Localization* localization = Localizer();
  bool refused = false;
  uint8_t result = ColourSettingsResult(NextKey());
  for (int32_t walked = 0; result == kPigmoraOK; ++walked) {
    // After kMaxKeys keys, a cursor step that still answers kPigmoraOK means a 257th key exists,
    // so the walk stops as refused.
    if (walked == kMaxKeys) return kPigmoraRefused;
    // A fresh zeroed buffer per key keeps a short reply from inheriting the previous key's bytes.
    char key[kCldfKeySize] = {};
    result = ColourSettingsResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
      return CLDF_getCurrentKey(&mSessionHandle, key, ticket);
    }));
    if (result != kPigmoraOK) return result;
    if (AcceptableKey(key)) {
      result = ReadKey(key, localization, refused);
      if (result != kPigmoraOK) return result;
    } else {
      // The key's values are not read; the cursor step below moves past it.
      refused = true;
    }
    result = ColourSettingsResult(NextKey());
  }
  // Only the normal end becomes kPigmoraRefused. Every other ending code is returned unchanged.
  return result == kPigmoraNoMore && refused ? kPigmoraRefused : result;
}

// The current key's default and values into a container stored under the
// key: kPigmoraOK, or the failure that ended its values.
uint8_t PigmoraSession::ReadKey(const char* key, Localization* localization, bool& refused) {
  auto container = std::make_unique<KeywordContainer>(key);
  container->SetLocalizedName(
      ShownName(localization != nullptr ? localization->GetKeywordString(key, nullptr) : nullptr, key));

  // The default's result is not looked at: a missing default is empty.
  char* text = nullptr;
  RunCall(OwnerCallTicket(),
          [&](MeltrinTicket* ticket) { return CLDF_getDefaultValue(&mSessionHandle, &text, ticket); });
  ClientText defaultValue(text);
  // A default that is too long or holds a control byte is stored as empty and marks the walk
  // refused.
  if (defaultValue && !Printable(defaultValue.get(), kMaxValueLength)) {
    refused = true;
    defaultValue.reset();
  }
  container->SetDefaultItem(defaultValue.get());

  for (int32_t walked = 0;; ++walked) {
    text = nullptr;
    uint8_t result = ColourSettingsResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
      return CLDF_getNextValue(&mSessionHandle, &text, ticket);
    }));
    // Wrapped before the result is checked, so every exit from this pass goes through the wrapper.
    ClientText value(text);
    if (result == kPigmoraNoMore) break;
    if (result != kPigmoraOK) return result;
    // walked counts every value read, refused ones included. Once kMaxValues have been read, the
    // next value still answered kPigmoraOK ends the key as refused.
    if (walked == kMaxValues) {
      refused = true;
      break;
    }
    if (!AcceptableValue(value.get())) {
      refused = true;
      continue;
    }
    CFStringRef name =
        ShownName(localization != nullptr ? localization->GetOptionString(key, value.get()) : nullptr, value.get());
    // The same server text serves as the local string and the setting string.
    container->AddSettingString(value.get(), name, value.get());
  }
  // Stored only after the values end normally; a failure returns above and drops the container. A
  // key walked again replaces its earlier container.
  mKeywords[key] = std::move(container);
  return kPigmoraOK;
}
