// The print-dialog-extension operations of one bundle, forwarded to its pane
// class, and the macro that defines the bundle's exported factory:
//
//   VEK_DEFINE_PDE_PLUGIN(PigmoraPluginFactory, PigmoraPDE, kPigmoraIdentity)
//
// Dialog thread only.
#pragma once

#include <concepts>
#include <new>

#include "plugin/Identity.h"
#include "plugin/PlugInInterface.h"

// What each plug-in's pane object offers the skeleton. The pane has no common
// base class; its only virtual operation is its destructor.
template <class Pane>
concept PDEPane = requires(Pane& pane, UInt32& size, PMPDEFlags* flags, PMPDERef ref, ControlRef parent,
                           PMPrintSession session, Boolean reinitialize, CFArrayRef* titles) {
  { pane.IsValid() } -> std::same_as<bool>;            // whether construction worked
  { pane.GetTitle() } -> std::same_as<CFStringRef>;    // owned by the pane
  pane.PaneSize(size, size);                           // width, height
  { pane.Initialize(flags, ref, parent, session) } -> std::same_as<OSStatus>;
  { pane.Sync(session, reinitialize) } -> std::same_as<OSStatus>;
  { pane.GetSummaryText(titles, titles) } -> std::same_as<OSStatus>;
  { pane.Open() } -> std::same_as<OSStatus>;
  { pane.Close() } -> std::same_as<OSStatus>;
};

template <PDEPane Pane>
struct PDEOperations {
  static Pane* pane(PMPDEContext context) { return reinterpret_cast<Pane*>(context); }

  // Creates the pane object and reports its size, title, kind (the bundle
  // identifier, a copy the dialog releases) and creator code.
  static OSStatus Prologue(PMPDEContext* context, OSType* creator, CFStringRef* paneKind, CFStringRef* title,
                           UInt32* maxH, UInt32* maxV) {
    Bundle holder(CFStringCreateCopy(nullptr, GetBundleID()));
    Pane* object = new (std::nothrow) Pane();
    if (!object || !object->IsValid()) {
      delete object;
      if (context) *context = nullptr;
      return kPMInvalidPDEContext;
    }
    *context = reinterpret_cast<PMPDEContext>(object);
    UInt32 width = 0, height = 0;
    object->PaneSize(width, height);
    if (maxH) *maxH = width;
    if (maxV) *maxV = height;
    if (title) *title = object->GetTitle();
    if (paneKind) *paneKind = CFStringCreateCopy(nullptr, holder.Identifier());
    if (creator) GetCreatorID(*creator);
    return noErr;
  }

  static OSStatus Initialize(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref, ControlRef parentUserPane,
                             PMPrintSession session) {
    if (!context || !pane(context)->IsValid()) return kPMInvalidPDEContext;
    return pane(context)->Initialize(flags, ref, parentUserPane, session);
  }
  static OSStatus Sync(PMPDEContext context, PMPrintSession session, Boolean reinitialize) {
    return context ? pane(context)->Sync(session, reinitialize) : kPMInvalidPDEContext;
  }
  static OSStatus GetSummaryText(PMPDEContext context, CFArrayRef* titles, CFArrayRef* values) {
    return context ? pane(context)->GetSummaryText(titles, values) : kPMInvalidPDEContext;
  }
  static OSStatus Open(PMPDEContext context) { return context ? pane(context)->Open() : kPMInvalidPDEContext; }
  static OSStatus Close(PMPDEContext context) { return context ? pane(context)->Close() : kPMInvalidPDEContext; }
  // Deletes the pane object; the status is not used.
  static OSStatus Terminate(PMPDEContext context, OSStatus) {
    if (!context) return kPMInvalidPDEContext;
    delete pane(context);
    return noErr;
  }

  // The header operations are filled in by CreatePlugInInterface.
  static constexpr PlugInIntfVTable kTable = {
      {nullptr, nullptr, nullptr}, Prologue, Initialize, Sync, GetSummaryText, Open, Close, Terminate};
};

// Defines the bundle's identity and its one exported symbol, the factory.
#define VEK_DEFINE_PDE_PLUGIN(factoryName, PaneClass, identity)                                       \
  const PlugInIdentity gPlugInIdentity = identity;                                                   \
  extern "C" __attribute__((visibility("default"))) void* factoryName(CFAllocatorRef allocator,       \
                                                                      CFUUIDRef typeID) {             \
    return PDEPlugInFactory(allocator, typeID, &PDEOperations<PaneClass>::kTable);                    \
  }
