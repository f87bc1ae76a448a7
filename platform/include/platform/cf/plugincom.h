// The COM conventions of plug-in interfaces: IUnknown and its result codes.
#pragma once

#include "platform/cf/uuid.h"

extern "C" {

// Casting to a signed 32-bit type makes the error codes below negative (0x80000002 becomes
// -2147483646), so a result below zero marks failure and S_OK is zero.
typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
// The interface ID is passed as the 16 UUID bytes by value, not by pointer.
typedef CFUUIDBytes REFIID;

#define S_OK ((HRESULT)0)
#define E_OUTOFMEMORY ((HRESULT)0x80000002)
#define E_NOINTERFACE ((HRESULT)0x80000004)

// The slots are in a fixed order: a reserved pointer, then QueryInterface, AddRef, Release. The
// macro has no trailing semicolon, so its user adds one, as the struct below does.
#define IUNKNOWN_C_GUTS                                                        \
  void* _reserved;                                                             \
  HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv);       \
  ULONG (*AddRef)(void* thisPointer);                                          \
  ULONG (*Release)(void* thisPointer)

typedef struct IUnknownVTbl {
  IUNKNOWN_C_GUTS;
} IUnknownVTbl;

// 00000000-0000-0000-C000-000000000046
#define IUnknownUUID                                                                          \
  CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
                                 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

}  // extern "C"
