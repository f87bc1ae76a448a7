/*
 * Opens and closes the attribute-service session: the blocking open waits for the ticket of its
 * asynchronous start, and the close is sent without one.
 */
#include "session/Attributes.h"

int16_t Attributes::OpenSession() { return WaitForTicket(OpenSessionAsync()); }

AsyncTicket* Attributes::OpenSessionAsync() {
  return StartAsync([this](MeltrinTicket* ticket) { return ATTR_openSession(ServerHandle(), &mSessionHandle, ticket); },
                    true);
}

int16_t Attributes::CloseSession() { return SessionResult(ATTR_closeSession(&mSessionHandle, nullptr)); }
