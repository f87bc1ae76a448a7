// ServerFeatures: the server's feature list (name and value texts), fetched
// once, and whether a named feature is switched on. No service session of
// its own: the opens and the close do nothing.
#pragma once

#include "session/SessionBasedClass.h"

class ServerFeatures : public SessionBasedClass {
 public:
  explicit ServerFeatures(Vestrona* owner) : SessionBasedClass(owner) {}
  ~ServerFeatures() override;

  int16_t OpenSession() override { return 0; }
  // A ticket that carries no call.
  AsyncTicket* OpenSessionAsync() override { return AsyncTicket::Create(this); }
  int16_t CloseSession() override { return 0; }
  PhaseInfoBlock AsyncCompletion(AsyncTicket*) override { return CompletePendingOpen(); }

  // Fetches the list unless it has been fetched: true when it has been. A
  // failed fetch keeps nothing and leaves the count at -1, so the next
  // request fetches again; its result is the session's last result.
  bool GetFeaturesList();
  // Fetches when the count is -1; the count, -1 when the fetch failed.
  int32_t GetFeatureCount();
  // Never fetches: whether the first feature named exactly name has the value
  // "1"; false with no such feature or no list.
  bool SupportsNamedFeature(const char* name) const;
  // The colour-management feature "Pigmora".
  bool SupportsPigmora() const { return SupportsNamedFeature("Pigmora"); }

 private:
  char** mKeys = nullptr;    // from the client; texts and list freed here
  char** mValues = nullptr;  // from the client; value i belongs to key i
  int32_t mFeatureCount = -1;
};
