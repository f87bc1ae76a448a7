#include "session/Vestrona.h"

#include <mutex>
#include <new>
#include <string>

#include "session/CallTicket.h"
#include "session/ClientResults.h"
#include "session/ColrSession.h"
#include "session/Localization.h"
#include "session/PigmoraSession.h"
#include "session/ServerFeatures.h"
#include "session/ServerInfo.h"
#include "session/ServerText.h"

namespace {

constexpr char kFallbackType[] = "trpc";
constexpr int32_t kDefaultPort = -1;     // the client's
constexpr int32_t kNegotiate = -1;
constexpr int32_t kConnectTimeout = 5;   // seconds, when none is stored

// The account SetFallbackAccount gave in place of the configured one. Never
// destroyed: a worker that a pane let go may still be connecting while the
// process exits.
struct FallbackAccount {
  std::mutex mutex;
  bool set = false;  // guarded by mutex, as the texts
  std::string user;
  std::string password;
};
FallbackAccount& GivenAccount() {
  static FallbackAccount* const account = new FallbackAccount;
  return *account;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void Vestrona::SetFallbackAccount(const char* userName, const char* password) {
  FallbackAccount& given = GivenAccount();
  std::lock_guard<std::mutex> held(given.mutex);
  given.set = userName != nullptr || password != nullptr;
  given.user = OrEmpty(userName);
  given.password = OrEmpty(password);
}

// The account of the third attempt into the object, which outlives an
// asynchronous attempt that reads it.
void Vestrona::TakeFallbackAccount() {
  {
    FallbackAccount& given = GivenAccount();
    std::lock_guard<std::mutex> held(given.mutex);
    if (given.set) {
      mFallbackUser = given.user;
      mFallbackPassword = given.password;
      return;
    }
  }
  meltrin_fallback_account(&mFallbackUser, &mFallbackPassword);
}

Vestrona::Vestrona(const char* name, int32_t timeout) : mServerName(name), mTimeout(timeout) {}

Vestrona::~Vestrona() {
  if (mConnectState != kConnectIdle) {
    NB_cancel(&mConnectTicket);
    EndPendingConnect();
  }
  // Each session object closes its own service session while the connection
  // still stands.
  mPigmora.reset();
  mColr.reset();
  mLocalization.reset();
  mServerInfo.reset();
  mFeatures.reset();
  // A record no connect filled is still cleared; the client refuses it.
  if (static_cast<const char*>(mServerName) != nullptr) INIT_disconnectFromServer(&mServerHandle, nullptr);
}

void Vestrona::SetTargetServer(const char* name) { mServerName = name; }

int32_t Vestrona::SetServerTimeout(int32_t timeout) {
  mTimeout = timeout;
  if (!mConnected) return 0;
  return INIT_setTimeout(&mServerHandle, timeout, nullptr);
}

bool Vestrona::ConnectToServer(bool async) {
  // Connecting the record again would drop the live connection under the
  // session objects that use it, or race a connect still writing into it.
  if (mConnected) return true;
  if (mConnectState != kConnectIdle) {
    // The ended connect's ticket would refuse a new start; a synchronous
    // connect needs no ticket once that connect has failed.
    if (async || !PendingConnectFailed()) return false;
    EndPendingConnect();
  }
  const char* name = mServerName;
  int32_t timeout = async && mTimeout != 0 ? mTimeout : kConnectTimeout;
  // Asynchronous: the attempt starts on the connect ticket. Synchronous: it
  // runs on the call ticket when one is set, so that another thread can
  // abort it (and a cancelled ticket starts no further attempt).
  auto attempt = [&](auto start) -> int16_t {
    if (async) return SessionResult(start(&mConnectTicket));
    return SessionResult(RunCall(mCallTicket, start));
  };
  int16_t result = attempt([&](MeltrinTicket* ticket) {
    return INIT_connectToServer(name, nullptr, nullptr, &mServerHandle, ticket);
  });
  if (result != 0) {
    result = attempt([&](MeltrinTicket* ticket) {
      return INIT_connectToNonStandardServer(name, nullptr, nullptr, kFallbackType, kDefaultPort, kNegotiate,
                                             timeout, &mServerHandle, ticket);
    });
  }
  if (result != 0) {
    TakeFallbackAccount();
    result = attempt([&](MeltrinTicket* ticket) {
      return INIT_connectToNonStandardServer(name, mFallbackUser.c_str(), mFallbackPassword.c_str(), kFallbackType,
                                             kDefaultPort, kNegotiate, timeout, &mServerHandle, ticket);
    });
  }
  if (result != 0) return mConnected;
  if (async) {
    mConnectState = kConnectPending;
    return true;
  }
  mConnected = true;
  if (mTimeout > 0) SetServerTimeout(mTimeout);
  return true;
}

void Vestrona::ConnectToServerCompletion() {
  EndPendingConnect();
  mConnected = true;
  if (mTimeout >= 1) SetServerTimeout(mTimeout);
}

// Whether the asynchronous connect has ended, and not with success.
bool Vestrona::PendingConnectFailed() {
  int32_t result = MELTRIN_CALL_RUNNING;
  if (NB_checkTicket(&mConnectTicket, nullptr, nullptr, &result) != 0) return false;
  return result != MELTRIN_CALL_RUNNING && result != 0;
}

// Waits for the connect's call to end (it writes into the record) and frees
// its call record.
void Vestrona::EndPendingConnect() {
  NB_destroy(&mConnectTicket);
  mConnectState = kConnectIdle;
}

template <typename Session, typename... Arguments>
Session* Vestrona::Ensure(std::unique_ptr<Session>& member, Arguments... arguments) {
  if (mConnected && !member) member.reset(new (std::nothrow) Session(this, arguments...));
  return member.get();
}

ServerFeatures* Vestrona::GetFeaturesObject() { return Ensure(mFeatures); }

ServerInfo* Vestrona::GetServerInfoObject() { return Ensure(mServerInfo); }

Localization* Vestrona::GetLocalizationObject() { return Ensure(mLocalization); }

PigmoraSession* Vestrona::GetPigmoraObject(const char* deviceName) { return Ensure(mPigmora, deviceName); }

ColrSession* Vestrona::GetColrObject(const char* name) { return Ensure(mColr, name); }

CFArrayRef Vestrona::GetLanguages() {
  Localization* localization = GetLocalizationObject();
  if (localization == nullptr) return nullptr;
  localization->FetchValidLocaleList();
  return localization->GetLocaleList();
}

CFStringRef Vestrona::CreateServerString(const char* text) const {
  return ::CreateServerString(text, mLocalization ? mLocalization->GetServerTextEncoding() : kCFStringEncodingInvalidId);
}

CFArrayRef Vestrona::GetEncodings() {
  Localization* localization = GetLocalizationObject();
  if (localization == nullptr) return nullptr;
  localization->FetchEncodingList();
  return localization->GetEncodingList();
}
