/*
 * Counts the server's devices once and makes a ServerDevice for each, up to a fixed limit. It also
 * fetches the display names as an asynchronous client call and frees their arrays when it fetches
 * again or is destroyed. Construction marks the object open, so a display-name fetch can start at
 * once.
 */
#include "session/ServerInfo.h"

#include <new>

#include "session/CallTicket.h"

ServerInfo::ServerInfo(Vestrona* owner) : SessionBasedClass(owner) {
  mOpen = true;
  GetNumberOfDevices();
}

ServerInfo::~ServerInfo() {
  // Resets the devices front to back, so their attribute sessions close in device order before the
  // names go.
  for (auto& device : mDevices) device.reset();
  DropPrettyNames();
}

int16_t ServerInfo::OpenSession() {
  mOpen = true;
  return 0;
}

int32_t ServerInfo::GetNumberOfDevices() {
  if (mDeviceCount != -1) return mDeviceCount;
  int32_t count = 0;
  const int32_t result = RunCall(
      OwnerCallTicket(), [&](MeltrinTicket* ticket) { return DEV_getNumDevices(ServerHandle(), &count, ticket); });
  if (SessionResult(result) != 0) {
    mDeviceCount = -1;
    return mDeviceCount;
  }
  mDeviceCount = count;
  // A server answer of 300 gives 256 devices. An allocation that fails stops the loop, and the
  // count below drops to the number made.
  int32_t wanted = count < kMaxDevices ? count : kMaxDevices;
  if (wanted <= 0) return mDeviceCount;
  mDevices.reserve(static_cast<size_t>(wanted));
  for (int32_t index = 0; index < wanted; ++index) {
    std::unique_ptr<ServerDevice> device(new (std::nothrow) ServerDevice(mOwner, index));
    if (!device) break;
    mDevices.push_back(std::move(device));
  }
  // Indexes stay within the devices made.
  mDeviceCount = static_cast<int32_t>(mDevices.size());
  return mDeviceCount;
}

ServerDevice* ServerInfo::GetDevice(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= mDevices.size()) return nullptr;
  return mDevices[static_cast<size_t>(index)].get();
}

bool ServerInfo::GetPrettyNames() {
  AsyncTicket* ticket = GetPrettyNamesAsync();
  if (ticket == nullptr) return false;
  return WaitForTicket(ticket) == 0;
}

AsyncTicket* ServerInfo::GetPrettyNamesAsync() {
  AsyncTicket* ticket = AsyncTicket::Create(this);
  if (ticket == nullptr || !mOpen) return ticket;
  // The old names are freed first because the client writes the new array and count straight into
  // these members.
  DropPrettyNames();
  int32_t started = DEV_getPrettyDeviceNameList(ServerHandle(), &mDisplayNames, &mDisplayNameCount, ticket->GetTicket());
  mLastResult = SessionResult(started);
  if (started != 0) ticket->SetLastResult(mLastResult);
  return ticket;
}

const char* ServerInfo::GetPrettyNameIndex(int32_t index) const {
  return ClientTextAt(mDisplayNames, mDisplayNameCount, index);
}

void ServerInfo::DropPrettyNames() {
  FreeClientTexts(mDisplayNames, mDisplayNameCount);
  mDisplayNames = nullptr;
  mDisplayNameCount = -1;
}
