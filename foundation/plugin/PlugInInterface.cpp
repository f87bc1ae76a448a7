/*
 * Implements the COM-style plug-in. The factory allocates a reference-counted IUnknown instance
 * registered under its factory UUID. QueryInterface hands out that instance, a fresh
 * dialog-extension interface whose table copies the pane operations plus header operations, or
 * nothing. Two counts are kept apart: each instance's refCount, whose last release unregisters the
 * instance and frees the cached bundle, and gLiveInterfaces over all interfaces, whose drop to
 * zero disposes of the shared interface file that Retain loads.
 */
#include "plugin/PlugInInterface.h"

#include <cstdlib>
#include <cstring>

#include "plugin/Identity.h"
#include "plugin/PDEBundle.h"

IBNibRef gPluginNIB = nullptr;

namespace {

SInt32 gLiveInterfaces = 0;

CFUUIDRef dialogExtensionInterface() {
  // Created on the first call and kept for the process's life; later calls return the same UUID.
  static CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr));
  return uuid;
}

// Compares the raw 16-byte COM interface ID with the UUID's bytes.
bool sameUUID(REFIID bytes, CFUUIDRef uuid) {
  CFUUIDBytes other = CFUUIDGetUUIDBytes(uuid);
  return std::memcmp(&bytes, &other, sizeof other) == 0;
}

// The factory UUID listed first for the type in "CFPlugInTypes"; null if none.
CFUUIDRef factoryFor(CFBundleRef bundle, CFUUIDRef typeID) {
  CFTypeRef types = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
  if (CFGetTypeID(types) != CFDictionaryGetTypeID()) return nullptr;
  CFStringRef typeText = CFUUIDCreateString(nullptr, typeID);
  CFTypeRef factories = CFDictionaryGetValue(static_cast<CFDictionaryRef>(types), typeText);
  if (typeText) CFRelease(typeText);
  if (CFGetTypeID(factories) != CFArrayGetTypeID() || CFArrayGetCount(static_cast<CFArrayRef>(factories)) == 0)
    return nullptr;
  CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(factories), 0);
  if (CFGetTypeID(first) != CFStringGetTypeID()) return nullptr;
  return CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(first));
}

}  // namespace

void* PDEPlugInFactory(CFAllocatorRef, CFUUIDRef typeID, const PlugInIntfVTable* pdeTable) {
  Bundle holder(CFStringCreateCopy(nullptr, GetBundleID()));
  CFBundleRef bundle = MyGetBundle(holder.Identifier());
  if (!bundle || !typeID || !pdeTable) return nullptr;
  CFUUIDRef factoryID = factoryFor(bundle, typeID);
  if (!factoryID) return nullptr;
  // calloc zeroes every field before the setup below; IUnknownRelease frees the instance with
  // free, so it must not come from new.
  auto* instance = static_cast<PlugInInstance*>(std::calloc(1, sizeof(PlugInInstance)));
  if (!instance) {
    CFRelease(factoryID);
    return nullptr;
  }
  instance->vtable.QueryInterface = QueryInterface;
  instance->vtable.AddRef = IUnknownAddRef;
  instance->vtable.Release = IUnknownRelease;
  instance->vtablePtr = &instance->vtable;
  instance->factoryID = factoryID;
  instance->refCount = 1;
  instance->pdeTable = pdeTable;
  // Registration pairs with CFPlugInRemoveInstanceForFactory in IUnknownRelease; every failure
  // path above returns before this point.
  CFPlugInAddInstanceForFactory(factoryID);
  return instance;
}

HRESULT QueryInterface(void* instance, REFIID interfaceID, LPVOID* result) {
  if (!result) return E_NOINTERFACE;
  *result = nullptr;
  auto* self = static_cast<PlugInInstance*>(instance);
  if (!self) return E_NOINTERFACE;
  if (sameUUID(interfaceID, IUnknownUUID)) {
    self->vtablePtr->AddRef(self);
    *result = self;
    return S_OK;
  }
  if (sameUUID(interfaceID, dialogExtensionInterface())) {
    PlugInIntf* intf = nullptr;
    if (CreatePlugInInterface(self->pdeTable, &intf) != noErr) return E_OUTOFMEMORY;
    *result = intf;
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG IUnknownAddRef(void* instance) {
  auto* self = static_cast<PlugInInstance*>(instance);
  return self ? ++self->refCount : 0;
}

ULONG IUnknownRelease(void* instance) {
  auto* self = static_cast<PlugInInstance*>(instance);
  // A count already at 0 returns 0 without freeing again.
  if (!self || self->refCount == 0) return 0;
  if (--self->refCount > 0) return self->refCount;
  Bundle holder(CFStringCreateCopy(nullptr, GetBundleID()));
  CFPlugInRemoveInstanceForFactory(self->factoryID);
  CFRelease(self->factoryID);
  std::free(self);
  // The cached bundle is released after the instance is freed; MyGetBundle looks it up again on a
  // later factory call.
  MyFreeBundle(holder.Identifier());
  return 0;
}

OSStatus CreatePlugInInterface(const PlugInIntfVTable* pdeTable, PlugInIntf** result) {
  *result = nullptr;
  auto* intf = static_cast<PlugInIntf*>(std::calloc(1, sizeof(PlugInIntf)));
  auto* table = static_cast<PlugInIntfVTable*>(std::calloc(1, sizeof(PlugInIntfVTable)));
  if (!intf || !table) {
    std::free(intf);
    std::free(table);
    return memFullErr;
  }
  *table = *pdeTable;
  table->plugInHeader.Retain = Retain;
  table->plugInHeader.Release = Release;
  table->plugInHeader.GetAPIVersion = GetAPIVersion;
  intf->vtable = table;
  intf->refCount = 1;
  // Counted once per interface made, and uncounted in Release only when that interface's own count
  // reaches 0.
  ++gLiveInterfaces;
  *result = intf;
  return noErr;
}

SInt32 LivePlugInInterfaces() { return gLiveInterfaces; }

OSStatus Retain(PMPlugInHeaderInterface* self) {
  if (self) ++reinterpret_cast<PlugInIntf*>(self)->refCount;
  // Loads the interface file only while none is loaded, so later Retains just add a reference.
  if (gPluginNIB) return noErr;
  CFStringRef nibName = CreateNIBFileName();
  if (!nibName) return memFullErr;
  OSStatus status = CreateNibReferenceWithCFBundle(MyGetBundle(GetBundleID()), nibName, &gPluginNIB);
  CFRelease(nibName);
  return status;
}

OSStatus Release(PMPlugInHeaderInterface** selfRef) {
  if (!selfRef || !*selfRef) return noErr;
  auto* intf = reinterpret_cast<PlugInIntf*>(*selfRef);
  *selfRef = nullptr;
  if (--intf->refCount > 0) return noErr;
  std::free(intf->vtable);
  std::free(intf);
  // Other interfaces may still use the interface file: only the last one
  // disposes of it.
  if (--gLiveInterfaces == 0 && gPluginNIB) {
    DisposeNibReference(gPluginNIB);
    gPluginNIB = nullptr;
  }
  return noErr;
}

OSStatus GetAPIVersion(PMPlugInHeaderInterface*, PMPlugInAPIVersion* version) {
  if (version) *version = PMPlugInAPIVersion{1, 0, 1, 0};
  return noErr;
}
