// Attributes: a session of the server's attribute service, through which a
// device's attributes are read by name. Each ServerDevice owns one, opened
// when the device is made and closed when it goes. The reads run on the
// owner's call ticket when it has one (Vestrona::SetCallTicket).
#pragma once

#include <optional>
#include <string>

#include "platform/corefoundation.h"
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

  // The first value of the named attribute of the device read as a decimal
  // integer (leading white space, a sign, the digits up to the first other
  // character; 0 without digits, saturated beyond 32 bits); 0 when the
  // read fails or gives no first value.
  int32_t GetAttributeSingleAsInt(const char* name, int32_t device);
  // The same, but the value is set only when the read gave a first value:
  // whether it did, so that a failed read can leave a reading as it was.
  bool ReadAttributeInt(const char* name, int32_t device, int32_t& value);
  // GetAttributeSingleAsInt("vidInputNumOfTrays", device).
  int32_t GetTrayCount(int32_t device);
  // A new string of the first value (at most kMaxServerTextBytes bytes),
  // or null when the read fails or gives none. With localize, the owner's
  // localization of the value as a key in the attribute name's context
  // (then without context) comes first; the value itself when there is
  // none. Both decoded from the server's encoding (ServerText.h). The caller
  // releases it.
  CFStringRef GetAttributeSingleAsCFString(const char* name, int32_t device, bool localize);

 private:
  // The first value's text of the named attribute; none when the read
  // fails or gives no first value.
  std::optional<std::string> ReadFirstValue(const char* name, int32_t device);
};
