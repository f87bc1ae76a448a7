/*
 * Implements the localization session. The constructor picks a locale from the plug-in bundle. The
 * list builders ask the server for a default and its names and turn them into CFArrays whose
 * release callback frees each string. The look-ups fetch localized texts on the session handle and
 * decode them in the server's encoding. The getters build lists only when none exist, while the
 * Fetch methods replace them. BuildList also fills an empty locale or encoding name with the
 * server's default, which a later OpenSessionAsync sends.
 */
#include "session/Localization.h"

#include <cstring>
#include <vector>

#include "base/Debug.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "session/CallTicket.h"
#include "session/ServerText.h"

namespace {

constexpr char kDefaultLocale[] = "en_US";
// The names a list takes after the default.
constexpr int32_t kMaxListedNames = 255;

// Copies at most size - 1 bytes of text and terminates.
void CopyName(char* name, size_t size, const char* text) {
  // strncpy leaves the copy unterminated when text fills size - 1 bytes, so the last byte is set
  // explicitly.
  std::strncpy(name, text, size - 1);
  name[size - 1] = '\0';
}

// A new string of a server text in the server's encoding (freeing the
// text), or null when the call failed or gave none.
CFStringRef TakeLocalizedText(int16_t result, char* text, CFStringEncoding encoding) {
  CFStringRef made = result == 0 ? CreateServerString(text, encoding) : nullptr;
  // The text is freed whatever the result, since a failed call may still have returned one.
  meltrin_free(text);
  return made;
}

}  // namespace

// Where a list comes from, and what its assertion says.
struct Localization::ListSource {
  int (*getDefault)(MeltrinServerHandle*, char**, MeltrinTicket*);
  int (*getNames)(MeltrinServerHandle*, char***, int32_t*, MeltrinTicket*);
  const char* assertion;
};

Localization::Localization(Vestrona* owner)
    : SessionBasedClass(owner), mListCallbacks{0, nullptr, &Localization::Releaser, nullptr, nullptr} {
  CFStringRef key = CFSTR("ServerLanguage");
  CFOwned<CFStringRef> found(PDEBundle::GetLocalizedCFString(key));
  // An answer equal to the key itself is treated like no answer, and the default locale is used.
  if (found && CFStringCompare(found, key, 0) != kCFCompareEqualTo) {
    // A name that does not fit 63 ASCII bytes or does not convert leaves the field empty. The next
    // locale list build then fills it with the server's default.
    if (!CFStringGetCString(found, mLocaleName, kNameSize, kCFStringEncodingASCII)) mLocaleName[0] = '\0';
  } else {
    CopyName(mLocaleName, kNameSize, kDefaultLocale);
  }
}

Localization::~Localization() {
  if (mOpen) CloseSession();
  if (mLocaleList) CFRelease(mLocaleList);
  if (mEncodingList) CFRelease(mEncodingList);
}

int16_t Localization::OpenSession() {
  VEKAssert(false, "Wrong call to Localization::OpenSession!", true);
  return -1;
}

AsyncTicket* Localization::OpenSessionAsync() {
  VEKAssert(false, "Wrong call to Localization::OpenSessionAsync!", true);
  return nullptr;
}

int16_t Localization::OpenSession(int32_t index) { return WaitForTicket(OpenSessionAsync(index)); }

AsyncTicket* Localization::OpenSessionAsync(int32_t index) {
  if (mOpen) return AsyncTicket::Create(this);
  // Kept in a member because the lambda reads it, together with both name fields, only when the
  // call runs.
  mLocaleIndex = index;
  return StartAsync(
      [this](MeltrinTicket* ticket) {
        return LOCL_openSession(ServerHandle(), mLocaleIndex, mLocaleName, mEncodingName, &mSessionHandle, ticket);
      },
      false);
}

int16_t Localization::CloseSession() {
  if (!mOpen) return 0;
  int16_t result = SessionResult(LOCL_closeSession(&mSessionHandle, nullptr));
  mOpen = false;
  return result;
}

void Localization::CacheStrings() {
  // Records whether the cache call succeeded; nothing happens while the session is not open.
  if (mOpen) mStringsCached = SessionResult(LOCL_cacheStrings(&mSessionHandle, nullptr)) == 0;
}

void Localization::FetchValidLocaleList() {
  static const ListSource kLocales = {LOCL_getDefaultLocale, LOCL_getLocales, "Locale Name > 64"};
  Rebuild(kLocales, mLocaleName, mLocaleList);
}

CFArrayRef Localization::GetLocaleList() {
  if (!mLocaleList) FetchValidLocaleList();
  return mLocaleList;
}

void Localization::FetchEncodingList() {
  static const ListSource kEncodings = {LOCL_getDefaultEncoding, LOCL_getEncodings, "Encoding Name > 64"};
  Rebuild(kEncodings, mEncodingName, mEncodingList);
}

CFArrayRef Localization::GetEncodingList() {
  if (!mEncodingList) FetchEncodingList();
  return mEncodingList;
}

// Replaces the list with a new one (releasing the old).
void Localization::Rebuild(const ListSource& source, char* name, CFArrayRef& list) {
  CFArrayRef built = BuildList(source, name);
  if (list) CFRelease(list);
  list = built;
}

// The default, then the names, as strings in Mac Roman (every byte
// converts); an empty name field takes the default.
CFArrayRef Localization::BuildList(const ListSource& source, char* name) {
  char* fallback = nullptr;
  // A failed default call frees whatever it returned and counts as no default. That becomes the
  // empty string, which still heads the list.
  if (SessionResult(source.getDefault(ServerHandle(), &fallback, nullptr)) != 0) {
    meltrin_free(fallback);
    fallback = nullptr;
  }
  const char* defaultName = fallback != nullptr ? fallback : "";
  // Fires for a default of 64 bytes or more; CopyName would then cut it to 63.
  VEKAssert(std::strlen(defaultName) < kNameSize, source.assertion, true);
  // Only an empty field is filled. A locale already chosen in the constructor survives every
  // rebuild.
  if (name[0] == '\0') CopyName(name, kNameSize, defaultName);

  std::vector<const void*> elements;
  elements.reserve(1 + kMaxListedNames);
  auto add = [&elements](const char* text) {
    if (text == nullptr) return;
    // Mac Roman converts every byte. A failed creation is skipped, so the list can be shorter than
    // the names.
    CFStringRef made = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
    if (made) elements.push_back(made);
  };
  add(defaultName);

  char** names = nullptr;
  int32_t count = 0;
  bool listed = SessionResult(source.getNames(ServerHandle(), &names, &count, nullptr)) == 0;
  if (listed) {
    // A count of 300 takes 255 names; a zero or negative count takes none.
    int32_t taken = count < kMaxListedNames ? count : kMaxListedNames;
    for (int32_t i = 0; i < taken; ++i) add(ClientTextAt(names, count, i));
  }
  // Freed on every path with the count the call reported, whether or not it succeeded.
  FreeClientTexts(names, count);
  meltrin_free(fallback);

  // Through mListCallbacks the array takes over the created strings. If the array cannot be made,
  // they are released here instead.
  CFArrayRef list = CFArrayCreate(nullptr, elements.data(), static_cast<CFIndex>(elements.size()), &mListCallbacks);
  if (!list) {
    for (const void* element : elements) CFRelease(element);
  }
  return list;
}

CFStringRef Localization::GetKeywordString(const char* key, const char* context) {
  char* text = nullptr;
  auto lookUp = [&](const char* within) {
    return SessionResult(RunCall(OwnerCallTicket(), [&](MeltrinTicket* ticket) {
      return LOCL_getStringWithContext(&mSessionHandle, within, key, &text, ticket);
    }));
  };
  int16_t result = lookUp(context);
  // Only a call made with a context is retried. The first attempt's text is freed before the retry
  // reuses the pointer.
  if (result != 0 && context != nullptr) {
    meltrin_free(text);
    text = nullptr;
    result = lookUp(nullptr);
  }
  return TakeLocalizedText(result, text, GetServerTextEncoding());
}

CFStringRef Localization::GetOptionString(const char* keyword, const char* option) {
  char* text = nullptr;
  // The keyword is the context and the option is the key, on no ticket and with no retry.
  int16_t result = SessionResult(LOCL_getStringWithContext(&mSessionHandle, keyword, option, &text, nullptr));
  return TakeLocalizedText(result, text, GetServerTextEncoding());
}

CFStringEncoding Localization::GetServerTextEncoding() const { return ServerEncodingNamed(mEncodingName); }

void Localization::Releaser(CFAllocatorRef, const void* value) {
  // Null values are skipped, though BuildList never stores one.
  if (value) CFRelease(value);
}
