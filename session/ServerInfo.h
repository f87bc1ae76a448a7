// ServerInfo: the server's devices and their display names. No service
// session of its own: it counts as open from its construction, which counts
// the devices and makes one ServerDevice per device (each opening its
// attribute session), in device order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "session/ServerDevice.h"
#include "session/SessionBasedClass.h"

class ServerInfo : public SessionBasedClass {
 public:
  // The most devices kept: a server's count is outside input, and every
  // device costs a call when it is made and one when it goes.
  static constexpr int32_t kMaxDevices = 256;

  explicit ServerInfo(Vestrona* owner);
  // Deletes the devices in device order (each closing its attribute
  // session), then the display names. A display-name fetch must have ended.
  ~ServerInfo() override;

  // Counts as open; 0.
  int16_t OpenSession() override;
  // A ticket that carries no call.
  AsyncTicket* OpenSessionAsync() override { return AsyncTicket::Create(this); }
  int16_t CloseSession() override { return 0; }
  PhaseInfoBlock AsyncCompletion(AsyncTicket*) override { return CompletePendingOpen(); }

  // The device count, asked once: -1 when the count failed (asked again next
  // time); otherwise the server's answer, at most kMaxDevices, with that many
  // devices made (an answer of 0 or less makes none).
  int32_t GetNumberOfDevices();
  // The device at index, or null outside 0 to the count of devices made - 1.
  ServerDevice* GetDevice(int32_t index) const;
  // The device at index after its GetAllDeviceInfo (trays, colorants and
  // their levels read); null outside 0 to the count of devices made - 1.
  ServerDevice* FetchDeviceInfo(int32_t index);

  // Fetches the display names and waits: true when the server gave them.
  bool GetPrettyNames();
  // Starts the fetch, dropping names fetched before; a ticket the caller
  // deletes, or null. A session not open gives a ticket that carries no
  // call. The names and their count may be read once the ticket is done.
  AsyncTicket* GetPrettyNamesAsync();
  // The display-name count; -1 before a fetch has succeeded.
  int32_t CountPrettyNames() const { return mDisplayNameCount; }
  // The display name at index (not copied; may be null), or null outside 0
  // to count - 1.
  const char* GetPrettyNameIndex(int32_t index) const;

 private:
  void DropPrettyNames();

  int32_t mDeviceCount = -1;
  std::vector<std::unique_ptr<ServerDevice>> mDevices;
  char** mDisplayNames = nullptr;  // from the client; texts and list freed here
  int32_t mDisplayNameCount = -1;
};
