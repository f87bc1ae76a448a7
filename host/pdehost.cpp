/*
 * Loads a bundle as a CFPlugIn and drives one print-dialog-extension instance through its whole
 * lifecycle, writing one line per call with its status. RunBundleSteps finds the factory for the
 * dialog-extension type, makes an instance and queries its interface. runInterface then calls
 * Retain, GetAPIVersion and Prologue, hands over to runPane when a print session is given, and
 * ends with Terminate and two Releases. runPane embeds the pane in a DialogWindow and runs
 * Initialize, Open, the script, Sync, GetSummaryText and Close. Each level folds its statuses into
 * one Outcome, which ReportResult turns into a result line and an exit code.
 */
#include "pdehost.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cfutil.h"
#include "diagnose.h"
#include "platform/corefoundation.h"
#include "platform/hitoolbox.h"
#include "platform/printing.h"
#include "platform/testing.h"
#include "session.h"

namespace pdehost {
namespace {

// Unlike code() in displaylist.cpp, this keeps a space and turns other unprintable bytes into '?'.
std::string fourCC(OSType code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char(code >> shift & 0xFF);
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out;
}

// The caller owns the returned UUID; each use here wraps it in Owned.
CFUUIDRef uuid(const char* text) {
  Owned<CFStringRef> s(CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII));
  return CFUUIDCreateFromString(nullptr, s.ref);
}

// The summary lines a pane reports, "  title: value" each.
void reportSummary(CFArrayRef titles, CFArrayRef values, std::ostream& out) {
  // Null titles yield no lines; the values are read at the same indexes as the titles.
  CFIndex count = titles ? CFArrayGetCount(titles) : 0;
  for (CFIndex i = 0; i < count; ++i) {
    auto title = static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles, i));
    auto value = static_cast<CFStringRef>(values ? CFArrayGetValueAtIndex(values, i) : nullptr);
    out << "  " << Text(title) << ": " << Text(value) << "\n";
  }
}

// The dialog's use of a pane for one print session: Initialize in the
// dialog's pane, then, when the pane applies, Open, the user's actions,
// Sync (settings accepted), GetSummaryText and Close. The dialog goes after
// Terminate. When the pane does not apply, says why, as far as the PPD
// tells.
Outcome runPane(const PlugInIntfVTable* ops, PMPDEContext context, CFBundleRef bundle, DialogWindow& dialog,
                PMPrintSession session, const DialogOptions& options, SecretTexts* typed, std::ostream& out) {
  if (!dialog.IsValid()) {
    out << "error: no window for the pane\n";
    return Outcome::Failed;
  }
  PMPDEFlags flags = 0;
  // The pane is built inside the dialog's user pane, and its flags are printed as the pane set
  // them.
  OSStatus status = ops->Initialize(context, &flags, 0, dialog.Pane(), session);
  out << "Initialize: " << status << " (flags " << flags << ")\n";
  // Status 1 is taken to mean the pane declines this printer rather than as an error; the reasons
  // are drawn from the PPD, and the run ends before Open.
  if (status == 1) {
    out << "  the pane does not apply:\n";
    for (const std::string& reason : DiagnosePPD(bundle, session)) out << "    " << reason << "\n";
    return Outcome::NotApplied;
  }
  if (status != noErr) return Outcome::Failed;
  bool ok = true;
  dialog.Show();
  status = ops->Open(context);
  out << "Open: " << status << "\n";
  // From here on, failures are only noted: the remaining calls still run, so Close is reached on
  // every path after Open.
  ok &= status == noErr;
  // Relative snapshot files go beside the --png image, so out/dialog.png gives the folder out; a
  // path with no slash leaves the working folder.
  if (const size_t slash = options.snapshot.rfind('/'); slash != std::string::npos)
    dialog.SetSnapshotFolder(options.snapshot.substr(0, slash));
  dialog.SetDisplayLists(options.displayLists);
  // Captures runPane's locals by reference, so it may only be called while runPane is running.
  dialog.SetRebuild([&] { return ops->Sync(context, session, true); });
  if (options.scripted) {
    dialog.Run(options.script, out);
    ok &= dialog.SnapshotsSaved();
  }
  // Copied whether or not a script ran.
  if (typed) *typed = dialog.Typed();
  if (!options.snapshot.empty()) {
    const bool saved = dialog.SavePicture(dialog.Window(), options.snapshot);
    out << "snapshot: " << (saved ? "" : "FAILED ") << options.snapshot << "\n";
    ok &= saved;
  }
  // Without a script the settings count as accepted and Sync runs; with a script, only an OK click
  // leads to Sync.
  if (!options.scripted || dialog.Ended() == DialogWindow::End::OK) {
    status = ops->Sync(context, session, false);
    out << "Sync: " << status << "\n";
    ok &= status == noErr;
  } else {
    out << (dialog.Ended() == DialogWindow::End::Cancel ? "Sync: not called (the dialog was cancelled)\n"
                                                         : "Sync: not called (the dialog is still open)\n");
  }
  CFArrayRef titles = nullptr, values = nullptr;
  // The returned arrays belong to the host, which releases them whether or not the call succeeded.
  status = ops->GetSummaryText(context, &titles, &values);
  out << "GetSummaryText: " << status << "\n";
  if (status == noErr) reportSummary(titles, values, out);
  if (titles) CFRelease(titles);
  if (values) CFRelease(values);
  ok &= status == noErr;
  status = ops->Close(context);
  out << "Close: " << status << "\n";
  return ok && status == noErr ? Outcome::OK : Outcome::Failed;
}

// Runs the interface's operations, with the pane operations when a session is
// given.
Outcome runInterface(PMPlugInHeaderInterface* intf, CFBundleRef bundle, PMPrintSession session,
                     const DialogOptions& options, SecretTexts* typed, std::ostream& out) {
  // The interface's vtable is read as the dialog-extension table, which holds both the plug-in
  // header operations and the pane operations.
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
  // Prologue supplies the context, the creator code, the kind and title strings, and the pane size
  // used for the dialog window.
  status = ops->Prologue(&context, &creator, &kind, &title, &width, &height);
  out << "Prologue: " << status << "\n";
  if (status == noErr) {
    out << "  title: " << Text(title) << "\n"
        << "  kind: " << Text(kind) << "\n"
        << "  creator: " << fourCC(creator) << "\n"
        << "  size: " << width << " x " << height << "\n";
  }
  ok &= status == noErr;
  if (kind) CFRelease(kind);

  Outcome pane = Outcome::OK;
  std::unique_ptr<DialogWindow> dialog;
  // The pane runs only with a session and a successful Prologue. When every header call succeeds,
  // a NotApplied outcome passes through unchanged.
  if (session && status == noErr) {
    dialog = std::make_unique<DialogWindow>(width, height);
    pane = runPane(ops, context, bundle, *dialog, session, options, typed, out);
  }

  // Terminate is called even after a failed Prologue; its status counts only when there is a
  // context.
  status = ops->Terminate(context, noErr);
  out << "Terminate: " << status << "\n";
  ok &= status == noErr || !context;
  // Destroyed only after Terminate, so the user pane the extension was built in still exists while
  // it tears down.
  dialog.reset();

  // Release is given the pointer's address and may change it, so the pointer is set again before
  // the second call.
  PMPlugInHeaderInterface* self = intf;
  OSStatus first = ops->plugInHeader.Release(&self);  // Retain's reference
  self = intf;
  OSStatus last = ops->plugInHeader.Release(&self);   // QueryInterface's reference
  out << "Release: " << first << ", " << last << "\n";
  ok &= first == noErr && last == noErr;
  return ok ? pane : Outcome::Failed;
}

}  // namespace

Outcome RunBundleSteps(const std::string& bundlePath, std::ostream& out, PMPrintSession session,
                       const DialogOptions& dialog, SecretTexts* typed) {
  out << "bundle: " << bundlePath << "\n";
  // The final true marks the path as a folder, as a bundle is.
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(bundlePath.c_str()), CFIndex(bundlePath.size()), true));
  // With no URL, or no plug-in at the URL, the run ends as Failed.
  Owned<CFPlugInRef> plugIn(url.ref ? CFPlugInCreate(nullptr, url.ref) : nullptr);
  if (!plugIn.ref) {
    out << "error: not a bundle (no readable Contents/Info.plist)\n";
    return Outcome::Failed;
  }
  out << "identifier: " << Text(CFBundleGetIdentifier(plugIn.ref)) << "\n";

  Owned<CFUUIDRef> type(uuid(kDialogExtensionTypeIDStr));
  Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type.ref, plugIn.ref));
  if (CFArrayGetCount(factories.ref) == 0) {
    out << "error: no factory for the print-dialog-extension type\n";
    return Outcome::Failed;
  }
  // When a bundle has several matching factories, only the first is used.
  auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories.ref, 0));
  Owned<CFStringRef> factoryText(CFUUIDCreateString(nullptr, factory));
  out << "factory: " << Text(factoryText.ref) << "\n";

  auto** unknown = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factory, type.ref));
  if (!unknown) {
    out << "error: the factory made no instance\n";
    return Outcome::Failed;
  }
  Owned<CFUUIDRef> interfaceID(uuid(kDialogExtensionIntfIDStr));
  LPVOID result = nullptr;
  HRESULT query = (*unknown)->QueryInterface(unknown, CFUUIDGetUUIDBytes(interfaceID.ref), &result);
  out << "QueryInterface: " << query << "\n";
  // If the query fails or returns no interface, none of the interface's calls are made and the
  // outcome is Failed.
  Outcome run = query == S_OK && result ? runInterface(static_cast<PMPlugInHeaderInterface*>(result),
                                                       CFPlugInGetBundle(plugIn.ref), session, dialog, typed, out)
                                        : Outcome::Failed;
  ULONG count = (*unknown)->Release(unknown);
  out << "IUnknown Release: " << count << "\n";
  // Every reference must be gone by now: any count above zero fails the run even when every call
  // succeeded.
  if (count != 0) run = Outcome::Failed;
  return run;
}

// A failure text takes precedence over the outcome. Exit status 0 is given only for OK, so a pane
// that does not apply also exits with 1.
int ReportResult(Outcome outcome, std::ostream& out, const std::string& failure) {
  if (!failure.empty()) {
    out << "result: FAILED (" << failure << ")\n";
    return 1;
  }
  out << "result: "
      << (outcome == Outcome::OK ? "ok" : outcome == Outcome::NotApplied ? "the pane does not apply" : "FAILED")
      << "\n";
  return outcome == Outcome::OK ? 0 : 1;
}

int RunBundle(const std::string& bundlePath, std::ostream& out, PMPrintSession session, const DialogOptions& dialog,
              SecretTexts* typed) {
  return ReportResult(RunBundleSteps(bundlePath, out, session, dialog, typed), out);
}

// Checks three things without a bundle: that a MacRoman text becomes a CFString stored in a
// dictionary, that a run-loop source fires, and that the dictionary survives a round trip through
// an XML property list.
int SelfCheck(std::ostream& out) {
  Owned<CFStringRef> title(CFStringCreateWithCString(nullptr, "R\x8Esum\x8E", kCFStringEncodingMacRoman));
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                               &kCFTypeDictionaryValueCallBacks));
  CFDictionarySetValue(dict.ref, CFSTR("title"), title.ref);
  out << "pdehost: text " << Text(title.ref) << " (" << CFStringGetLength(title.ref) << " characters)\n";
  bool ok = title.ref != nullptr;

  int performed = 0;
  CFRunLoopSourceContext context = {};
  context.info = &performed;
  // A lambda with no captures converts to the C callback; it counts each perform through info.
  context.perform = [](void* info) { ++*static_cast<int*>(info); };
  Owned<CFRunLoopSourceRef> source(CFRunLoopSourceCreate(nullptr, 0, &context));
  CFRunLoopAddSource(CFRunLoopGetCurrent(), source.ref, kCFRunLoopCommonModes);
  CFRunLoopSourceSignal(source.ref);
  // Runs the default mode for at most a second and returns once a source is handled. The common
  // modes include the default mode, so the signalled source fires there and the count should be 1.
  CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true);
  // Invalidated before performed goes out of scope, so the source can no longer reach that
  // counter.
  CFRunLoopSourceInvalidate(source.ref);
  out << "pdehost: run loop performed " << performed << " source\n";
  ok = ok && performed == 1;

  Owned<CFDataRef> xml(CFPropertyListCreateData(nullptr, dict.ref, kCFPropertyListXMLFormat_v1_0, 0, nullptr));
  Owned<CFPropertyListRef> back(
      xml.ref ? CFPropertyListCreateWithData(nullptr, xml.ref, kCFPropertyListImmutable, nullptr, nullptr) : nullptr);
  // CFEqual compares the dictionary read back with the original by value.
  bool same = back.ref && CFEqual(back.ref, dict.ref);
  out << "pdehost: property list of " << (xml.ref ? CFDataGetLength(xml.ref) : 0) << " bytes reads back "
      << (same ? "equal" : "DIFFERENT") << "\n";
  ok = ok && same;
  out << "pdehost: self-check " << (ok ? "passed" : "FAILED") << "\n";
  return ok ? 0 : 1;
}

}  // namespace pdehost
