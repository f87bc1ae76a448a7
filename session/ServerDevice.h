// ServerDevice: one device of the print server, with its own attribute
// session, opened when the device is made and closed when it goes (while the
// connection still stands: ServerInfo deletes its devices before the
// Vestrona disconnects).
#pragma once

#include <cstdint>
#include <memory>

#include "session/Attributes.h"

class Vestrona;

class ServerDevice {
 public:
  // Makes the attribute session and opens it, waiting; its answer is not
  // looked at (a failed open makes later attribute reads fail).
  ServerDevice(Vestrona* owner, int32_t index);
  // Closes the attribute session and deletes it.
  virtual ~ServerDevice();
  ServerDevice(const ServerDevice&) = delete;
  ServerDevice& operator=(const ServerDevice&) = delete;

  // The server's device number, from 0.
  int32_t GetDeviceIndex() const { return mDeviceIndex; }
  // The device's attribute session; null when it could not be allocated.
  Attributes* GetAttributes() const { return mAttributes.get(); }
  Vestrona* GetOwner() const { return mOwner; }

 private:
  int32_t mDeviceIndex;
  std::unique_ptr<Attributes> mAttributes;
  Vestrona* mOwner;  // not owned
};
