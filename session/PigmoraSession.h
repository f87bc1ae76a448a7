// PigmoraSession: the session of the server's colour-settings service
// (CLDF_) for one device. GetColorSettings walks the server's colour keys
// and, for each, its default and its values, with their localized names,
// into KeywordContainer objects kept in byte order of their keys; the
// managers of PigmoraToPPD.h turn them into pop-ups of an option model.
//
// Results are the service's 8-bit view, unsigned (ColourSettingsResult):
//   kPigmoraOK       an open succeeded;
//   kPigmoraNoMore   the walk's normal end (an empty map then means the
//                    server has no colour settings for the device); for an
//                    open, the server refused it (it does not know the
//                    device);
//   kPigmoraRefused  the session refused what the server sent (see
//                    GetColorSettings);
//   any other        the service or the client failed: the client's
//                    negative codes seen as one byte, e.g. 0x9C (-100) from
//                    a server without the colour services, 0xF4 (-12) for a
//                    session that is not open.
// So the caller tells "no colour settings" (kPigmoraNoMore, empty map) from
// "the server refused or failed" (an open that is not kPigmoraOK, a walk
// that ends otherwise than kPigmoraNoMore).
//
// Ownership: made on first request by its Vestrona (GetPigmoraObject) and
// deleted with it, while the connection stands; a session deleted while
// open closes its service session. The containers belong to the session.
// Threads: those of every session (SessionBasedClass.h): the thread that
// owns the connection, in the colour pane the fetch worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/CString.h"
#include "ppd/PPDXRecords.h"
#include "session/KeywordContainer.h"
#include "session/SessionBasedClass.h"

class Localization;

constexpr uint8_t kPigmoraOK = 0;
constexpr uint8_t kPigmoraNoMore = 1;
constexpr uint8_t kPigmoraRefused = 0x80;

// Whether a result of the colour-settings service tells that the call never
// got its answer (the connection is gone or not there, the reply did not
// decode, the call timed out) rather than an answer of the service.
bool ColourConnectionFailed(uint8_t result);

class PigmoraSession : public SessionBasedClass {
 public:
  using KeywordMap = std::map<std::string, std::unique_ptr<KeywordContainer>>;  // byte order
  using KeywordIterator = KeywordMap::const_iterator;

  // What the walk keeps: keys of 1 to 251 bytes (so that the key and "Bidi"
  // fit 255), values of 1 to 255 bytes and defaults of at most 255, none
  // holding a control byte (below 0x20, or 0x7F: they end up in
  // PostScript); at most 256 keys, and per key as many values as a pop-up
  // of the saved option model holds (a model with more could not be kept
  // in the print settings, and every choice of the pane would be lost).
  static constexpr size_t kMaxKeyLength = 251;
  static constexpr size_t kMaxValueLength = 255;
  static constexpr int32_t kMaxKeys = 256;
  static constexpr int32_t kMaxValues = ppdrec::kMaxPopupItems;

  // Copies the device name (null stays null). Not open, no keys.
  PigmoraSession(Vestrona* owner, const char* deviceName);
  // Waits for a pending open; closes the service session when open.
  ~PigmoraSession() override;

  int16_t OpenSession() override { return OpenSession(nullptr); }
  AsyncTicket* OpenSessionAsync() override { return OpenSessionAsync(nullptr); }
  // When open: the service's close, and no longer open; its result. When
  // not open: 0, nothing sent. A pending open is waited for first.
  int16_t CloseSession() override;
  // Polls the open started by OpenSessionAsync: the base's IsDone, with the
  // service's 8-bit result once done.
  bool IsDone(float& progress, int32_t& result) override;
  // A pending open that has ended makes the session open when the server
  // accepted it.
  PhaseInfoBlock AsyncCompletion(AsyncTicket* ticket) override;
  // Opens the service session for the device (name, when given, replaces
  // the device name) and waits: kPigmoraOK when open; otherwise the session
  // stays as it was. A pending open is waited for first.
  virtual int16_t OpenSession(const char* name);
  // Starts that open on the session's own ticket and returns a new ticket
  // that carries no call (the caller deletes it): follow the open with
  // IsDone(progress, result). When the start fails, IsDone reports its
  // result at once. Null when no ticket could be made (nothing started).
  virtual AsyncTicket* OpenSessionAsync(const char* name);

  // Walks the server's keys into the keyword map (a key walked again
  // replaces its container; localized names from the owner's localization
  // object, falling back to the key or the value itself) and returns the
  // result that ended the walk: kPigmoraNoMore at the server's end. A key,
  // value or default the session refuses (see above) is left out and the
  // walk goes on, but then ends with kPigmoraRefused; so does a walk that
  // meets a 257th key (it stops there) or more than kMaxValues values of a
  // key (the key keeps its first kMaxValues). A failure of the service or
  // the client ends the walk at once with its code; a key whose values
  // failed is not kept.
  uint8_t GetColorSettings();

  KeywordIterator KeywordObjectBegin() const { return mKeywords.begin(); }
  KeywordIterator KeywordObjectEnd() const { return mKeywords.end(); }
  const char* GetDeviceName() const { return mDeviceName; }

 protected:
  // The localization object of the owner, or null.
  Localization* Localizer() const;
  // Waits for a pending open to end and completes it.
  void FinishPendingOpen();

 private:
  // The service's calls and view, which ColrSession replaces.
  virtual void KeepOpenName(const char* name);
  virtual int32_t StartOpen(MeltrinTicket* ticket);
  virtual int32_t SendClose();
  virtual int16_t ServiceResult(int32_t result) const;

  uint8_t ReadKey(const char* key, Localization* localization, bool& refused);
  // The name shown for a key or value: its localized name (taken over), else
  // the server's text itself decoded (ServerText.h).
  CFStringRef ShownName(CFStringRef localized, const char* text) const;
  // The walk's step to the next key, on the owner's call ticket.
  int32_t NextKey();

  CString mDeviceName;
  KeywordMap mKeywords;
};
