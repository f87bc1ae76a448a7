// Attributes: a session of the server's attribute service, through which a
// device's attributes are read by name. Each ServerDevice owns one, opened
// when the device is made and closed when it goes.
#pragma once

#include "session/SessionBasedClass.h"

class Attributes : public SessionBasedClass {
 public:
  explicit Attributes(Vestrona* owner) : SessionBasedClass(owner) {}

  // Opens and waits: the server's answer to the open. The session counts as
  // open once the call has ended, whatever the answer.
  int16_t OpenSession() override;
  // Starts the open; an open is pending once it started.
  AsyncTicket* OpenSessionAsync() override;
  // Sends the close whatever the open flag says, and leaves the flag alone.
  int16_t CloseSession() override;
  PhaseInfoBlock AsyncCompletion(AsyncTicket*) override { return CompletePendingOpen(); }
};
