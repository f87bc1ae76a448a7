// Vestrona: the session layer's connection to one print server. It holds the
// server's name, the client's connection record, the connected state and the
// call time-out, and owns the session objects offered on the connection,
// each made on first request and only while the connection stands.
//
// Usual order: construct with the server's address and time-out 0;
// ConnectToServer(false); on success ask for the objects needed; delete the
// Vestrona, which deletes every session object it made (each closing its own
// service session while the connection stands) and then disconnects.
//
// Threads: a Vestrona and its session objects are used by one thread at a
// time and hold no lock; they may be made on one thread and deleted on
// another once the first is done with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/CString.h"
#include "client/meltrin.h"
#include "platform/corefoundation.h"

class CallTicket;
class ServerFeatures;
class ServerInfo;
class Localization;
class PigmoraSession;
class ColrSession;

class Vestrona {
 public:
  // Copies the name (null: no name, and no connect can succeed). Not
  // connected, no session objects, no connect pending.
  Vestrona(const char* name, int32_t timeout);
  // Cancels and waits for a pending asynchronous connect, deletes the
  // session objects (colour settings, colour profiles, localization, server
  // information, features, in this order), and disconnects when a name is
  // held, also when no connect succeeded.
  ~Vestrona();
  Vestrona(const Vestrona&) = delete;
  Vestrona& operator=(const Vestrona&) = delete;

  // Keeps a copy of the name for a later connect; the connection and the
  // session objects stay as they are. Not while an asynchronous connect is
  // pending: that connect still reads the old name.
  void SetTargetServer(const char* name);
  // Stores the call time-out in seconds (0: none). When connected, hands it
  // to the client and returns the client's result; otherwise 0.
  int32_t SetServerTimeout(int32_t timeout);

  // Connects in up to three attempts, each made only when the one before it
  // failed: the client's defaults; connection type "trpc"; "trpc" with the
  // fallback account. Synchronous (async false): true once connected, and a
  // stored time-out above 0 is applied; the attempts run on the call ticket
  // when one is set, and once it is cancelled no further attempt starts.
  // Asynchronous: the attempt is started on the connect ticket (a later
  // attempt only when the one before could not start) and the result is true
  // once one started; the caller follows
  // the connect ticket and calls ConnectToServerCompletion when the connect
  // has succeeded. Otherwise the result is the connected flag. An object
  // already connected, or with a connect pending, makes no attempt; once a
  // pending connect has failed, a synchronous connect makes its attempts.
  bool ConnectToServer(bool async);
  // After an asynchronous connect has succeeded: waits for its call record
  // to end and frees it, marks the object connected and applies a stored
  // time-out of 1 or more.
  void ConnectToServerCompletion();

  // The client's connection record, for the session classes' calls.
  MeltrinServerHandle* GetServerHandle() { return &mServerHandle; }
  // The ticket of an asynchronous connect, to poll with the client's NB_
  // operations.
  MeltrinTicket* GetConnectTicket() { return &mConnectTicket; }
  bool IsConnected() const { return mConnected; }
  int32_t GetServerTimeout() const { return mTimeout; }

  // The session objects, owned by this object. Each is made on the first
  // request after a successful connect (null before one, or when it cannot
  // be allocated: a later request tries again) and then returned unchanged.
  ServerFeatures* GetFeaturesObject();
  // Its construction counts the devices and opens one attribute session per
  // device.
  ServerInfo* GetServerInfoObject();
  Localization* GetLocalizationObject();
  // The colour-settings and colour-profile sessions, made with the name of
  // the first request (a device name, or null); later requests return them
  // whatever name they pass.
  PigmoraSession* GetPigmoraObject(const char* deviceName);
  ColrSession* GetColrObject(const char* name);

  // The server's locale names [encoding names], default first, fetched anew
  // on every call; null without a localization object. The array belongs
  // to the localization object and is replaced by the next fetch: the
  // caller neither releases nor keeps it.
  CFArrayRef GetLanguages();
  CFArrayRef GetEncodings();

  // A new string of a text this server sent, in the encoding it named
  // (ServerText.h; none known before GetEncodings); null for null text. The
  // caller releases it.
  CFStringRef CreateServerString(const char* text) const;

  // The ticket a synchronous connect and the session objects' calls run on,
  // so that another thread can cancel the call in flight (not owned; null,
  // the default: they wait in the client). Set before those calls.
  void SetCallTicket(CallTicket* ticket) { mCallTicket = ticket; }
  CallTicket* GetCallTicket() const { return mCallTicket; }

  // The account of the third connect attempt, process-wide: the client's
  // configured one ("fallback user" and "fallback password" of meltrin.conf,
  // user "admin" and an empty password unless set there) unless replaced
  // here (a null text stands for an empty one); two nulls go back to the
  // configured account. Any thread; a connect takes the account as it starts
  // its third attempt.
  static void SetFallbackAccount(const char* userName, const char* password);

 private:
  enum : int32_t { kConnectIdle = -1, kConnectPending = 1 };

  template <typename Session, typename... Arguments>
  Session* Ensure(std::unique_ptr<Session>& member, Arguments... arguments);
  void TakeFallbackAccount();
  bool PendingConnectFailed();
  void EndPendingConnect();

  CString mServerName;
  MeltrinServerHandle mServerHandle{};
  bool mConnected = false;
  int32_t mTimeout;
  std::unique_ptr<ServerFeatures> mFeatures;
  std::unique_ptr<ServerInfo> mServerInfo;
  std::unique_ptr<PigmoraSession> mPigmora;
  std::unique_ptr<ColrSession> mColr;
  std::unique_ptr<Localization> mLocalization;
  MeltrinTicket mConnectTicket{};
  int32_t mConnectState = kConnectIdle;
  CallTicket* mCallTicket = nullptr;
  // The account of the third attempt, kept while it runs; the password is
  // never written anywhere.
  std::string mFallbackUser;
  std::string mFallbackPassword;
};
