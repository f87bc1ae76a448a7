/*
 * Creates each device's attribute session and opens it, then closes it when the device goes.
 */
#include "session/ServerDevice.h"

#include <new>

ServerDevice::ServerDevice(Vestrona* owner, int32_t index)
    : mDeviceIndex(index), mAttributes(new (std::nothrow) Attributes(owner)), mOwner(owner) {
  if (mAttributes) mAttributes->OpenSession();
}

ServerDevice::~ServerDevice() {
  if (mAttributes) mAttributes->CloseSession();
}
