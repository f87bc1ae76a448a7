// The COM-style plug-in every bundle carries: the factory's IUnknown instance
// and the print-dialog-extension interface with its ten operations. The pane
// operations come from PDESkeleton.h. Dialog thread only; no locks.
#pragma once

#include "platform/nib.h"
#include "platform/printing.h"

// The object the factory returns: a COM interface pointer.
struct PlugInInstance {
  IUnknownVTbl* vtablePtr;  // points at vtable below
  IUnknownVTbl vtable;
  CFUUIDRef factoryID;  // retained
  UInt32 refCount;      // 1 at creation
  const PlugInIntfVTable* pdeTable;  // the operations of this bundle's pane
};

// The print-dialog-extension interface object.
struct PlugInIntf {
  PlugInIntfVTable* vtable;  // owned
  SInt32 refCount;           // 1 at creation
};

// The plug-in's interface file, loaded by the first Retain while null and
// disposed of when the last live interface is released.
extern IBNibRef gPluginNIB;

// The factory: when the bundle's "CFPlugInTypes" lists typeID (as its
// upper-case string) with a factory UUID, a new instance registered for that
// factory, whose interfaces carry pdeTable. Null when the bundle, the type,
// the factory or memory is missing; nothing is registered then.
void* PDEPlugInFactory(CFAllocatorRef allocator, CFUUIDRef typeID, const PlugInIntfVTable* pdeTable);

// IUnknown: the IUnknown UUID adds a reference and returns the instance; the
// dialog-extension interface UUID returns a new interface (E_OUTOFMEMORY when
// it cannot be made); anything else E_NOINTERFACE with a null result.
HRESULT QueryInterface(void* instance, REFIID interfaceID, LPVOID* result);
ULONG IUnknownAddRef(void* instance);
// At 0 the instance is unregistered and freed and the cached bundle released.
ULONG IUnknownRelease(void* instance);

// A new interface (count 1) with the operations of pdeTable: noErr, or
// memFullErr with a null result.
OSStatus CreatePlugInInterface(const PlugInIntfVTable* pdeTable, PlugInIntf** result);
// The live interfaces (made and not yet released).
SInt32 LivePlugInInterfaces();

// The plug-in header operations.
OSStatus Retain(PMPlugInHeaderInterface* self);
OSStatus Release(PMPlugInHeaderInterface** selfRef);
OSStatus GetAPIVersion(PMPlugInHeaderInterface* self, PMPlugInAPIVersion* version);
