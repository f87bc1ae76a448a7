#include "pdehost.h"

#include <cstdio>
#include <string>

#include "platform/corefoundation.h"
#include "platform/printing.h"

namespace pdehost {
namespace {

// Releases a CF reference at the end of a scope.
template <class Ref>
struct Owned {
  Ref ref;
  explicit Owned(Ref r = nullptr) : ref(r) {}
  ~Owned() {
    if (ref) CFRelease(ref);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
};

std::string text(CFStringRef s) {
  if (!s) return "(none)";
  CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8) + 1;
  std::string buffer(size_t(size), '\0');
  if (!CFStringGetCString(s, buffer.data(), size, kCFStringEncodingUTF8)) return "(unconvertible)";
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

std::string fourCC(OSType code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char(code >> shift & 0xFF);
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out;
}

CFUUIDRef uuid(const char* text) {
  Owned<CFStringRef> s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII));
  return CFUUIDCreateFromString(nullptr, s.ref);
}

// Runs the interface's operations; false when one failed.
bool runInterface(PMPlugInHeaderInterface* intf, std::ostream& out) {
  auto* ops = reinterpret_cast<const PlugInIntfVTable*>(intf->vtable);
  bool ok = true;
  OSStatus status = ops->plugInHeader.Retain(intf);
  out << "Retain: " << status << "\n";
  ok &= status == noErr;

  PMPlugInAPIVersion version = {};
  status = ops->plugInHeader.GetAPIVersion(intf, &version);
  out << "GetAPIVersion: " << status << " (build " << version.buildVersionMajor << "."
      << version.buildVersionMinor << ", base " << version.baseVersionMajor << "." << version.baseVersionMinor
      << ")\n";
  ok &= status == noErr;

  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 width = 0, height = 0;
  status = ops->Prologue(&context, &creator, &kind, &title, &width, &height);
  out << "Prologue: " << status << "\n";
  if (status == noErr) {
    out << "  title: " << text(title) << "\n"
        << "  kind: " << text(kind) << "\n"
        << "  creator: " << fourCC(creator) << "\n"
        << "  size: " << width << " x " << height << "\n";
  }
  ok &= status == noErr;
  if (kind) CFRelease(kind);

  status = ops->Terminate(context, noErr);
  out << "Terminate: " << status << "\n";
  ok &= status == noErr || !context;

  PMPlugInHeaderInterface* self = intf;
  OSStatus first = ops->plugInHeader.Release(&self);  // Retain's reference
  self = intf;
  OSStatus last = ops->plugInHeader.Release(&self);   // QueryInterface's reference
  out << "Release: " << first << ", " << last << "\n";
  return ok && first == noErr && last == noErr;
}

}  // namespace

int RunBundle(const std::string& bundlePath, std::ostream& out) {
  out << "bundle: " << bundlePath << "\n";
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(bundlePath.c_str()), CFIndex(bundlePath.size()), true));
  Owned<CFPlugInRef> plugIn(url.ref ? CFPlugInCreate(nullptr, url.ref) : nullptr);
  if (!plugIn.ref) {
    out << "error: not a bundle (no readable Contents/Info.plist)\n";
    return 1;
  }
  out << "identifier: " << text(CFBundleGetIdentifier(plugIn.ref)) << "\n";

  Owned<CFUUIDRef> type(uuid(kDialogExtensionTypeIDStr));
  Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.ref, plugIn.ref));
  if (CFArrayGetCount(factories.ref) == 0) {
    out << "error: no factory for the print-dialog-extension type\n";
    return 1;
  }
  auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories.ref, 0));
  Owned<CFStringRef> factoryText(CFUUIDCreateString(nullptr, factory));
  out << "factory: " << text(factoryText.ref) << "\n";

  auto** unknown = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factory, type.ref));
  if (!unknown) {
    out << "error: the factory made no instance\n";
    return 1;
  }
  Owned<CFUUIDRef> interfaceID(uuid(kDialogExtensionIntfIDStr));
  LPVOID result = nullptr;
  HRESULT query = (*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(interfaceID.ref), &result);
  out << "QueryInterface: " << query << "\n";
  bool ok = query == S_OK && result;
  if (ok) ok = runInterface(static_cast<PMPlugInHeaderInterface*>(result), out);
  ULONG count = (*unknown)->Release(unknown);
  out << "IUnknown Release: " << count << "\n";
  ok = ok && count == 0;
  out << "result: " << (ok ? "ok" : "FAILED") << "\n";
  return ok ? 0 : 1;
}

int SelfCheck(std::ostream& out) {
  Owned<CFStringRef> title(CFStringCreateWithCString(nullptr, "R\x8Esum\x8E", kCFStringEncodingMacRoman));
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(dict.ref, CFSTR("title"), title.ref);
  out << "pdehost: text " << text(title.ref) << " (" << CFStringGetLength(title.ref) << " characters)\n";
  bool ok = title.ref != nullptr;

  int performed = 0;
  CFRunLoopSourceContext context = {};
  context.info = &performed;
  context.perform = [](void* info) { ++*static_cast<int*>(info); };
  Owned<CFRunLoopSourceRef> source(CFRunLoopSourceCreate(nullptr, 0, &context));
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source.ref, kCFRunLoopCommonModes);
  CFRunLoopSourceSignal(source.ref);
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true);
  CFRunLoopSourceInvalidate(source.ref);
  out << "pdehost: run loop performed " << performed << " source\n";
  ok = ok && performed == 1;

  Owned<CFDataRef> xml(CFPropertyListCreateData(nullptr, dict.ref, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  Owned<CFPropertyListRef> back(
      xml.ref ? CFPropertyListCreateWithData(nullptr, xml.ref, kCFPropertyListImmutable, nullptr, nullptr) : nullptr);
  bool same = back.ref && CFEqual(back.ref, dict.ref);
  out << "pdehost: property list of " << (xml.ref ? CFDataGetLength(xml.ref) : 0) << " bytes reads back "
      << (same ? "equal" : "DIFFERENT") << "\n";
  ok = ok && same;
  out << "pdehost: self-check " << (ok ? "passed" : "FAILED") << "\n";
  return ok ? 0 : 1;
}

}  // namespace pdehost
