// The printer-status reads of the session layer: a device's attributes by
// name, its trays and colorant supplies, and its status messages.
#include "session/DeviceStatus.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "platform/cfowned.h"
#include "session/Attributes.h"
#include "session/CallTicket.h"
#include "session/Localization.h"
#include "session/ServerDevice.h"
#include "session/ServerInfo.h"
#include "session/ServerText.h"
#include "session/Vestrona.h"

namespace {

// Room for an attribute name made from a pattern and a number.
constexpr size_t kNameSize = 64;

// The leading decimal integer of text, saturated to 32 bits; 0 without one.
int32_t DecimalPrefix(const char* text) {
  errno = 0;
  // strtoll skips leading white space and takes a sign and the digits. The value is then clamped:
  // "12kg" gives 12, "abc" gives 0 and "5000000000" gives INT32_MAX.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The whole characters of text that fit in kMaxServerTextBytes bytes of the
// application's encoding: how many, and their bytes into buffer (room for
// kMaxServerTextBytes) with their count in *used.
CFIndex BoundedBytes(CFStringRef text, UInt8* buffer, CFIndex* used) {
  // With no loss byte, CFStringGetBytes stops at the first character it cannot encode or that no
  // longer fits, and returns how many characters it converted.
  return CFStringGetBytes(text, CFRange{0, CFStringGetLength(text)}, GetApplicationTextEncoding(), 0, false, buffer,
                          kMaxServerTextBytes, used);
}

// A new string of a text the server sent (its encoding unknown without
// the server), decoded and cut to kMaxServerTextBytes; null for null.
CFStringRef CreateBoundedText(const Vestrona* server, const char* text) {
  // Without a server, the text is decoded with an invalid encoding id, leaving the choice to
  // CreateServerString.
  CFOwned<CFStringRef> decoded(server != nullptr ? server->CreateServerString(text)
                                                 : CreateServerString(text, kCFStringEncodingInvalidId));
  return CreateBoundedServerText(decoded);
}

// The text the server sent, decoded, in the application's encoding and cut
// to kMaxServerTextBytes, into out ("" for none).
void CopyBoundedText(const Vestrona& server, char* out, const char* text) {
  CFOwned<CFStringRef> decoded(server.CreateServerString(text));
  CFIndex used = 0;
  // If decoding fails, used stays 0 and out gets "". out needs kMaxServerTextBytes bytes plus one
  // for the NUL.
  if (decoded) BoundedBytes(decoded, reinterpret_cast<UInt8*>(out), &used);
  out[used] = '\0';
}

bool IsEmpty(CFStringRef text) { return text == nullptr || CFStringGetLength(text) == 0; }

struct AttributeName {
  char text[kNameSize];
  // snprintf cuts a longer name to 63 bytes and a NUL.
  AttributeName(const char* pattern, int32_t number) { std::snprintf(text, sizeof text, pattern, number); }
};

}  // namespace

// Returns the same string with an extra retain when every character fits; otherwise a substring of
// the characters that fit. For example, 10 fitting characters of 300 give the first 10. Either
// way, the caller releases a new reference.
CFStringRef CreateBoundedServerText(CFStringRef text) {
  if (text == nullptr) return nullptr;
  UInt8 buffer[kMaxServerTextBytes];
  const CFIndex fits = BoundedBytes(text, buffer, nullptr);
  if (fits >= CFStringGetLength(text)) return static_cast<CFStringRef>(CFRetain(text));
  return CFStringCreateWithSubstring(nullptr, text, CFRange{0, fits});
}

// ---- TrayInfo, DeviceColorInfo ------------------------------------------------

TrayInfo::TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType, int32_t maxLevel)
    : mTrayName(trayName), mMediaName(mediaName), mMediaType(mediaType), mMaxLevel(maxLevel) {}

// The record owns the three strings it was given and releases any that are non-null.
TrayInfo::~TrayInfo() {
  for (CFStringRef text : {mTrayName, mMediaName, mMediaType})
    if (text) CFRelease(text);
}

DeviceColorInfo::DeviceColorInfo(CFStringRef colorName, int32_t maxCapacity, int32_t currentLevel)
    : mColorName(colorName), mMaxCapacity(maxCapacity), mCurrentLevel(currentLevel) {}

DeviceColorInfo::~DeviceColorInfo() {
  if (mColorName) CFRelease(mColorName);
}

// ---- Attributes ---------------------------------------------------------------

std::optional<std::string> Attributes::ReadFirstValue(const char* name, int32_t device) {
  char** values = nullptr;
  int32_t* numbers = nullptr;
  int32_t count = 0;
  // The lists are freed whatever the result, because the client may have allocated them even on a
  // failed call; only a 0 result has its first value read.
  const int16_t result = SessionResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
    return ATTR_getAttributeValues(&mSessionHandle, device, name, &values, &numbers, &count, ticket);
  }));
  // ClientTextAt gives null for a null list or a count of 0, so an empty answer counts as no
  // value.
  const char* value = result == 0 ? ClientTextAt(values, count, 0) : nullptr;
  std::optional<std::string> first;
  if (value != nullptr) first = value;
  FreeClientTexts(values, count);
  meltrin_free(numbers);
  return first;
}

int32_t Attributes::GetAttributeSingleAsInt(const char* name, int32_t device) {
  int32_t value = 0;
  ReadAttributeInt(name, device, value);
  return value;
}

bool Attributes::ReadAttributeInt(const char* name, int32_t device, int32_t& value) {
  const std::optional<std::string> first = ReadFirstValue(name, device);
  // Without a first value, value keeps whatever the caller put there.
  if (first) value = DecimalPrefix(first->c_str());
  return first.has_value();
}

int32_t Attributes::GetTrayCount(int32_t device) { return GetAttributeSingleAsInt("vidInputNumOfTrays", device); }

CFStringRef Attributes::GetAttributeSingleAsCFString(const char* name, int32_t device, bool localize) {
  const std::optional<std::string> first = ReadFirstValue(name, device);
  if (!first) return nullptr;
  CFStringRef text = nullptr;
  // A null localization, or a localized text that bounds to null, falls through to the decoded raw
  // value below.
  if (localize && mOwner != nullptr) {
    if (Localization* localization = mOwner->GetLocalizationObject()) {
      CFOwned<CFStringRef> localized(localization->GetKeywordString(first->c_str(), name));
      text = CreateBoundedServerText(localized);
    }
  }
  return text != nullptr ? text : CreateBoundedText(mOwner, first->c_str());
}

// ---- ServerDevice -------------------------------------------------------------

void ServerDevice::FetchTrayInfo() {
  // Trays are read once per device; later calls only refresh levels through UpdateDeviceInfo.
  if (mTraysFetched || !mAttributes || !mOwner) return;
  Attributes& attributes = *mAttributes;
  int32_t count = attributes.GetTrayCount(mDeviceIndex);
  // The count is capped at kMaxTrays; a zero or negative count runs no trays.
  if (count > kMaxTrays) count = kMaxTrays;

  MeltrinTrayInfo** records = nullptr;
  int32_t recordCount = 0;
  // The record call's result is ignored; the records only supply fallback media names, and
  // recordMedia copes with a null or short list.
  RunCall(mOwner->GetCallTicket(), [&](MeltrinTicket* ticket) {
    return DEV_getTrayInfo(mOwner->GetServerHandle(), mDeviceIndex, &records, &recordCount, ticket);
  });
  // The first media name of tray record i, or null.
  auto recordMedia = [&](int32_t i) -> const char* {
    // Tray numbers start at 1 and records at 0, hence tray - 1 at the call.
    if (records == nullptr || i >= recordCount || records[i] == nullptr) return nullptr;
    return ClientTextAt(records[i]->media_names, records[i]->list_count, 0);
  };

  for (int32_t tray = 1; tray <= count; ++tray) {
    CFStringRef trayName =
        attributes.GetAttributeSingleAsCFString(AttributeName("vidInput%dName", tray).text, mDeviceIndex, true);
    const int32_t maximum =
        attributes.GetAttributeSingleAsInt(AttributeName("vidInput%dMaxCapacity", tray).text, mDeviceIndex);
    const int32_t level =
        attributes.GetAttributeSingleAsInt(AttributeName("vidInput%dCurrentLevel", tray).text, mDeviceIndex);
    CFStringRef mediaName = nullptr;
    // The tray's own media name is tried first, then the media table's. An empty string counts as
    // none and is released before the next try.
    for (const char* pattern : {"vidInput%dMediaName", "vidMedia%dName"}) {
      mediaName = attributes.GetAttributeSingleAsCFString(AttributeName(pattern, tray).text, mDeviceIndex, true);
      if (!IsEmpty(mediaName)) break;
      if (mediaName) CFRelease(mediaName);
      mediaName = nullptr;
    }
    // Without an attribute name, the first media name of the tray record is used, and failing that
    // an empty string.
    if (mediaName == nullptr) {
      const char* fallback = recordMedia(tray - 1);
      if (fallback != nullptr) mediaName = CreateBoundedText(mOwner, fallback);
      if (mediaName == nullptr) mediaName = CFStringCreateWithCString(nullptr, "", kCFStringEncodingASCII);
    }
    CFStringRef mediaType =
        attributes.GetAttributeSingleAsCFString(AttributeName("vidInput%dMediaType", tray).text, mDeviceIndex, true);
    // If allocation fails, the three strings are released here, since no record took them.
    std::unique_ptr<TrayInfo> record(new (std::nothrow) TrayInfo(trayName, mediaName, mediaType, maximum));
    if (!record) {
      for (CFStringRef text : {trayName, mediaName, mediaType})
        if (text) CFRelease(text);
      break;  // the trays after it would lose their numbers
    }
    record->SetTrayLevel(level);
    mTrays.push_back(std::move(record));
  }

  // Every client allocation inside each record is freed before the array itself.
  if (records != nullptr) {
    for (int32_t i = 0; i < recordCount; ++i) {
      MeltrinTrayInfo* r = records[i];
      if (r == nullptr) continue;
      meltrin_free(r->text1);
      meltrin_free(r->text2);
      FreeClientTexts(r->texts, r->list_count);
      FreeClientTexts(r->media_names, r->list_count);
      meltrin_free(r->numbers);
      meltrin_free(r);
    }
    meltrin_free(records);
  }
  // The flag is set even when the loop stopped early, so the trays are not fetched again.
  mTraysFetched = true;
}

void ServerDevice::FetchColorInfo() {
  if (mColorantsFetched || !mAttributes || !mOwner) return;
  Attributes& attributes = *mAttributes;
  int32_t count = attributes.GetAttributeSingleAsInt("vidMarkerColorantNumOfColorants", mDeviceIndex);
  if (count > kMaxColorants) count = kMaxColorants;
  // Colorant names are not localized and are only decoded and bounded.
  for (int32_t colorant = 1; colorant <= count; ++colorant) {
    CFStringRef name = attributes.GetAttributeSingleAsCFString(AttributeName("vidMarkerColorant%dValue", colorant).text,
                                                               mDeviceIndex, false);
    const int32_t maximum =
        attributes.GetAttributeSingleAsInt(AttributeName("vidMarkerSupply%dMaxCapacity", colorant).text, mDeviceIndex);
    const int32_t level =
        attributes.GetAttributeSingleAsInt(AttributeName("vidMarkerSupply%dLevel", colorant).text, mDeviceIndex);
    // If allocation fails, only this colorant is dropped; its name is released and the loop goes
    // on.
    std::unique_ptr<DeviceColorInfo> record(new (std::nothrow) DeviceColorInfo(name, maximum, level));
    if (record)
      mColorants.push_back(std::move(record));
    else if (name)
      CFRelease(name);
  }
  mColorantsFetched = true;
}

void ServerDevice::UpdateDeviceInfo() {
  if (!mAttributes) return;
  // A level read again replaces the one read first only when the read
  // worked: a lost connection is no empty tray.
  FetchTrayInfo();
  // Levels are read by position: tray k of the list is attribute number k, since trays are
  // appended from 1 in order and the fetch stops at a gap.
  int32_t number = 1;
  for (auto& tray : mTrays) {
    int32_t level = 0;
    // A failed read leaves the earlier level in place.
    if (mAttributes->ReadAttributeInt(AttributeName("vidInput%dCurrentLevel", number++).text, mDeviceIndex, level))
      tray->SetTrayLevel(level);
  }
  FetchColorInfo();
  number = 1;
  for (auto& colorant : mColorants) {
    int32_t level = 0;
    if (mAttributes->ReadAttributeInt(AttributeName("vidMarkerSupply%dLevel", number++).text, mDeviceIndex, level))
      colorant->SetCurrentLevel(level);
  }
}

// On the first call, the colorant levels are read twice: once by FetchColorInfo, then again by
// UpdateDeviceInfo, which also fetches the trays.
void ServerDevice::GetAllDeviceInfo() {
  FetchColorInfo();
  UpdateDeviceInfo();
}

// Both buffers need kMaxServerTextBytes bytes plus one. They are left as they were when there is
// no owner or the call fails; a missing message gives "".
void ServerDevice::GetMessages(char* first, char* second) {
  if (!mOwner) return;
  char* firstMessage = nullptr;
  char* secondMessage = nullptr;
  const int16_t result = SessionResult(RunCall(mOwner->GetCallTicket(), [&](MeltrinTicket* ticket) {
    return DEV_getMessages(mOwner->GetServerHandle(), mDeviceIndex, &firstMessage, &secondMessage, ticket);
  }));
  // The messages are freed whatever the result, since the client may have set them even on
  // failure.
  if (result == 0) {
    CopyBoundedText(*mOwner, first, firstMessage);
    CopyBoundedText(*mOwner, second, secondMessage);
  }
  meltrin_free(firstMessage);
  meltrin_free(secondMessage);
}

// ---- ServerInfo -----------------------------------------------------------------

ServerDevice* ServerInfo::FetchDeviceInfo(int32_t index) {
  // An unknown index gives null and fetches nothing.
  ServerDevice* device = GetDevice(index);
  if (device != nullptr) device->GetAllDeviceInfo();
  return device;
}
