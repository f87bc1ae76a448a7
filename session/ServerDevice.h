// ServerDevice: one device of the print server, with its own attribute
// session, opened when the device is made and closed when it goes (while the
// connection still stands: ServerInfo deletes its devices before the
// Vestrona disconnects). For the printer-status pane it reads and keeps the
// device's trays and colorant supplies (DeviceStatus.h; the reads are in
// DeviceStatus.cpp) and its status messages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "session/Attributes.h"
#include "session/DeviceStatus.h"

class Vestrona;

class ServerDevice {
 public:
  // Makes the attribute session and opens it, waiting; its answer is not
  // looked at (a failed open makes later attribute reads fail).
  ServerDevice(Vestrona* owner, int32_t index);
  // Closes the attribute session and deletes it, then the trays and the
  // colorants.
  virtual ~ServerDevice();
  ServerDevice(const ServerDevice&) = delete;
  ServerDevice& operator=(const ServerDevice&) = delete;

  // The server's device number, from 0.
  int32_t GetDeviceIndex() const { return mDeviceIndex; }
  // The device's attribute session; null when it could not be allocated.
  Attributes* GetAttributes() const { return mAttributes.get(); }
  Vestrona* GetOwner() const { return mOwner; }

  // Once per device: the trays 1 to the tray count (at most kMaxTrays),
  // each with its name, maximum, level, media name and media type. A media
  // name the tray's attributes do not give comes from the first media name
  // of the device's tray record of the same number, else is empty.
  void FetchTrayInfo();
  // Once per device: the colorants 1 to the colorant count (at most
  // kMaxColorants), each with its raw value, maximum and level.
  void FetchColorInfo();
  // Fetches what was not fetched, then reads every tray's and colorant's
  // level again; a read that fails keeps the level read before.
  void UpdateDeviceInfo();
  // FetchColorInfo, then UpdateDeviceInfo.
  void GetAllDeviceInfo();

  using Trays = std::vector<std::unique_ptr<TrayInfo>>;
  using Colorants = std::vector<std::unique_ptr<DeviceColorInfo>>;
  // In attribute order (tray or colorant 1 first).
  Trays::const_iterator TrayInfoBegin() const { return mTrays.begin(); }
  Trays::const_iterator TrayInfoEnd() const { return mTrays.end(); }
  Colorants::const_iterator ColorInfoBegin() const { return mColorants.begin(); }
  Colorants::const_iterator ColorInfoEnd() const { return mColorants.end(); }

  // Copies the device's first and second status messages, decoded from the
  // server's encoding (ServerText.h) into the application's and cut to 255
  // bytes at a character boundary ("" when the server sent none), into the
  // two 256-byte buffers; when the call fails both are left as they were.
  void GetMessages(char* first, char* second);

 private:
  int32_t mDeviceIndex;
  std::unique_ptr<Attributes> mAttributes;
  Vestrona* mOwner;  // not owned
  Trays mTrays;
  Colorants mColorants;
  bool mTraysFetched = false;
  bool mColorantsFetched = false;
};
