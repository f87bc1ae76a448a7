// Localization: the session of the server's localization service. It
// chooses the locale the server is to answer in, lists the server's locales
// and encodings, opens a localization session for a locale and turns the
// server's keys into localized display strings.
//
// Its open marks nothing pending, so it never comes to count as open: every
// OpenSession(index) starts a new session on the server (the handle keeps
// the last), CacheStrings and CloseSession send nothing, and the server
// sessions end with the connection. The look-ups use the session handle
// whatever the open flag says, so they keep working after a CloseSession.
#pragma once

#include <cstdint>

#include "platform/corefoundation.h"
#include "session/SessionBasedClass.h"

class Localization : public SessionBasedClass {
 public:
  // Room of the locale and encoding names: 63 characters and a NUL.
  static constexpr size_t kNameSize = 64;

  // The locale is the plug-in bundle's "ServerLanguage" string (default
  // table) in ASCII, empty when it does not convert; "en_US" when the table
  // lacks the key or there is no bundle. No encoding, no lists.
  explicit Localization(Vestrona* owner);
  // Closes the session when it counts as open; releases the lists.
  ~Localization() override;

  // Not supported without a locale index: -1.
  int16_t OpenSession() override;
  // Not supported without a locale index: null.
  AsyncTicket* OpenSessionAsync() override;
  // 0 and nothing sent when not open; otherwise the close's result.
  int16_t CloseSession() override;
  PhaseInfoBlock AsyncCompletion(AsyncTicket*) override { return CompletePendingOpen(); }
  // Opens a session for the locale name and encoding name held, and waits.
  virtual int16_t OpenSession(int32_t index);
  // Starts that open (a ticket that carries no call when the session counts
  // as open); null when no ticket could be made.
  virtual AsyncTicket* OpenSessionAsync(int32_t index);

  // Builds the locale list anew: the server's default locale, then at most
  // 255 of its locales. An empty locale name takes the default. A failed
  // call gives an empty default, or no further names.
  void FetchValidLocaleList();
  // The locale list (built first when there is none). Owned by this object.
  CFArrayRef GetLocaleList();
  // The same for the encodings and the encoding name.
  void FetchEncodingList();
  CFArrayRef GetEncodingList();
  // The locale name field itself.
  const char* GetCurrentLocale() const { return mLocaleName; }
  const char* GetCurrentEncoding() const { return mEncodingName; }
  // The encoding of the server's texts: the encoding name's
  // (kCFStringEncodingInvalidId while it is empty or not known; ServerText.h).
  CFStringEncoding GetServerTextEncoding() const;

  // When open, pulls the session's strings into the client's cache.
  void CacheStrings();
  // The localized text of key under context, falling back to the key alone
  // when that fails and a context was given; null when there is none. A new
  // string the caller releases, decoded as ServerText.h says.
  CFStringRef GetKeywordString(const char* key, const char* context);
  // The localized text of one option value of a keyword (the keyword as
  // context), with no fallback; null when there is none. The caller releases
  // it.
  CFStringRef GetOptionString(const char* keyword, const char* option);

  // The lists' release callback: releases the value.
  static void Releaser(CFAllocatorRef allocator, const void* value);

 private:
  struct ListSource;
  void Rebuild(const ListSource& source, char* name, CFArrayRef& list);
  CFArrayRef BuildList(const ListSource& source, char* name);

  CFArrayCallBacks mListCallbacks;
  CFArrayRef mLocaleList = nullptr;    // owned
  CFArrayRef mEncodingList = nullptr;  // owned
  bool mStringsCached = true;
  int32_t mLocaleIndex = 0;
  char mLocaleName[kNameSize] = {};
  char mEncodingName[kNameSize] = {};
};
